; (c) a string built by 20,000 appends of "ab". Loop state in locals.
method main
  localint $0
  localstring $1
  mov $0, 0
  mov $1, ""
loop:
  add $1, "ab"
  pop $1
  add $0, 1
  pop $0
  cmp $0, 20000
  jl loop
  call $1, length
  pop $a
  call $a, print
end method
cthis main
