; (a) 2,000,000 method calls; each masks its argument and adds it into a field.
; Loop state in named variables.
class worker
method init
  new int, v
  new int, n
end method
method work
  pop n
  and n, 7
  pop n
  add v, n
  pop v
end method
method show
  call v, print
end method
end class

new worker, w
new int, i

method main
loop:
  push i
  call w, work
  add i, 1
  pop i
  cmp i, 2000000
  jl loop
  call w, show
end method
cthis main
