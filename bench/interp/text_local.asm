; (d) 200,000 rounds of string building and slicing: s = "key" i "=value", the "=" found with
; findfrom, the key cut out with getb and the last three characters with gete; the lengths are
; summed. Loop state in locals.
method main
  localint $0
  localstring $1
  localint $2
  localint $3
  localstring $4
  localint $5
  mov $0, 0
  mov $3, 0
loop:
  mov $1, "key"
  add $1, $0
  pop $1
  add $1, "=value"
  pop $1
  push 0
  push "="
  call $1, findfrom
  pop $2
  push 0
  push $2
  call $1, getb
  pop $4
  call $4, length
  pop $5
  add $3, $5
  pop $3
  push 0
  push 3
  call $1, gete
  pop $4
  call $4, length
  pop $5
  add $3, $5
  pop $3
  add $0, 1
  pop $0
  cmp $0, 200000
  jl loop
  push $3
  pop $a
  call $a, print
end method
cthis main
