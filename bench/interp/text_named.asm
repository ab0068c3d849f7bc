; (d) 200,000 rounds of string building and slicing: s = "key" i "=value", the "=" found with
; findfrom, the key cut out with getb and the last three characters with gete; the lengths are
; summed. Loop state in named variables.
new int, i
new string, s
new int, eq
new int, total
new string, piece
new int, n

method main
loop:
  mov s, "key"
  add s, i
  pop s
  add s, "=value"
  pop s
  push 0
  push "="
  call s, findfrom
  pop eq
  push 0
  push eq
  call s, getb
  pop piece
  call piece, length
  pop n
  add total, n
  pop total
  push 0
  push 3
  call s, gete
  pop piece
  call piece, length
  pop n
  add total, n
  pop total
  add i, 1
  pop i
  cmp i, 200000
  jl loop
  call total, print
end method
cthis main
