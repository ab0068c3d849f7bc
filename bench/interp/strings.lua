-- (c) building a string of 40,000 characters by appending in a loop.
local t0 = os.clock()
s = ""
i = 0
while i < 20000 do
  s = s .. "ab"
  i = i + 1
end
print(os.clock() - t0)
