-- (a) 2,000,000 method calls; each masks its argument and adds it into a field.
-- Loop state in global variables.
Worker = {}
Worker.__index = Worker

function Worker.work(self, n)
  n = n & 7
  self.v = self.v + n
end

w = setmetatable({v = 0}, Worker)
i = 0
while i < 2000000 do
  w:work(i)
  i = i + 1
end
print(w.v)
