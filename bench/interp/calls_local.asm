; (a) 2,000,000 method calls; each masks its argument and adds it into a field.
; Loop state in locals, as a script author writes a hot loop.
class worker
method init
  new int, v
end method
method work
  localint $0
  pop $0
  and $0, 7
  pop $0
  add v, $0
  pop v
end method
method show
  call v, print
end method
end class

new worker, w

method main
  localint $0
  mov $0, 0
loop:
  push $0
  call w, work
  add $0, 1
  pop $0
  cmp $0, 2000000
  jl loop
  call w, show
end method
cthis main
