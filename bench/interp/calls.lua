-- (a) 2,000,000 method calls, each an "and" and an "add" into the object's variable.
local Worker = {}
Worker.__index = Worker
function Worker.work(self)
  local b = self.v & 7
  self.v = self.v + 1
end
w = setmetatable({v = 0}, Worker)
local t0 = os.clock()
i = 0
while i < 2000000 do
  w:work()
  i = i + 1
end
print(os.clock() - t0)
