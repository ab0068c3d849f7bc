# (a) 2,000,000 method calls; each masks its argument and adds it into a field.
# Loop state in global variables.
class Worker:
    def __init__(self):
        self.v = 0

    def work(self, n):
        n = n & 7
        self.v = self.v + n


w = Worker()
i = 0
while i < 2000000:
    w.work(i)
    i = i + 1
print(w.v)
