-- (b) 3,000,000 iterations of int arithmetic into (global) variables.
local t0 = os.clock()
i, x, y, t = 0, 0, 0, 0
while i < 3000000 do
  t = i * 3
  x = x + t
  y = x - i
  i = i + 1
end
print(os.clock() - t0)
