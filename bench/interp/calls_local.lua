-- (a) 2,000,000 method calls; each masks its argument and adds it into a field.
local Worker = {}
Worker.__index = Worker

function Worker:work(n)
  self.v = self.v + (n & 7)
end

local w = setmetatable({v = 0}, Worker)
for i = 0, 1999999 do
  w:work(i)
end
print(w.v)
