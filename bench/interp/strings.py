# (c) building a string of 40,000 characters by appending in a loop.
import time
t0 = time.perf_counter()
s = ""
i = 0
while i < 20000:
    s = s + "ab"
    i = i + 1
print(time.perf_counter() - t0)
