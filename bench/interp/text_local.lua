-- (d) 200,000 rounds of string building and slicing: s = "key" i "=value", the "=" found,
-- the key cut out and the last three characters taken; the lengths are summed.
local find, sub = string.find, string.sub
local total = 0
for i = 0, 199999 do
  local s = "key" .. i .. "=value"
  local eq = find(s, "=", 1, true) - 1
  local key = sub(s, 1, eq)
  local tail = sub(s, -3)
  total = total + #key + #tail
end
print(total)
