-- (c) a string built by 20,000 appends of "ab".
local s = ""
for i = 1, 20000 do
  s = s .. "ab"
end
print(#s)
