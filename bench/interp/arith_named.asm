; (b) 3,000,000 iterations of int arithmetic: t = i * 3, x = x + t, x = x and 1048575.
; Loop state in named variables.
new int, i
new int, x
new int, t

method main
loop:
  mul i, 3
  pop t
  add x, t
  pop x
  and x, 1048575
  pop x
  add i, 1
  pop i
  cmp i, 3000000
  jl loop
  call x, print
end method
cthis main
