-- (b) 3,000,000 iterations of int arithmetic: t = i * 3, x = x + t, x = x and 1048575.
local x = 0
for i = 0, 2999999 do
  local t = i * 3
  x = x + t
  x = x & 1048575
end
print(x)
