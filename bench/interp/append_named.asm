; (c) a string built by 20,000 appends of "ab". Loop state in named variables.
new string, s
new int, i
new int, n
mov s, ""

method main
loop:
  add s, "ab"
  pop s
  add i, 1
  pop i
  cmp i, 20000
  jl loop
  call s, length
  pop n
  call n, print
end method
cthis main
