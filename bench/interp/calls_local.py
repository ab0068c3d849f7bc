# (a) 2,000,000 method calls; each masks its argument and adds it into a field.
class Worker:
    def __init__(self):
        self.v = 0

    def work(self, n):
        self.v += n & 7


def main():
    w = Worker()
    for i in range(2000000):
        w.work(i)
    print(w.v)


main()
