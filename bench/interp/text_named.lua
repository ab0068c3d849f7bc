-- (d) 200,000 rounds of string building and slicing: s = "key" i "=value", the "=" found,
-- the key cut out and the last three characters taken; the lengths are summed.
-- Loop state in global variables.
total = 0
i = 0
while i < 200000 do
  s = "key" .. i
  s = s .. "=value"
  eq = string.find(s, "=", 1, true) - 1
  piece = string.sub(s, 1, eq)
  total = total + #piece
  piece = string.sub(s, -3)
  total = total + #piece
  i = i + 1
end
print(total)
