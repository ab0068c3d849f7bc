# (a) 2,000,000 method calls, each an "and" and an "add" into the object's variable.
import time
class Worker:
    def __init__(self):
        self.v = 0
    def work(self):
        b = self.v & 7
        self.v = self.v + 1
w = Worker()
t0 = time.perf_counter()
i = 0
while i < 2000000:
    w.work()
    i = i + 1
print(time.perf_counter() - t0)
