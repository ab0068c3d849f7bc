; (b) 3,000,000 iterations of int arithmetic: t = i * 3, x = x + t, x = x and 1048575.
; Loop state in locals.
method main
  localint $0
  localint $1
  localint $2
  mov $0, 0
  mov $1, 0
  mov $2, 0
loop:
  mul $0, 3
  pop $2
  add $1, $2
  pop $1
  and $1, 1048575
  pop $1
  add $0, 1
  pop $0
  cmp $0, 3000000
  jl loop
  push $1
  pop $a
  call $a, print
end method
cthis main
