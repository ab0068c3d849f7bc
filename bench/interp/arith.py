# (b) 3,000,000 iterations of int arithmetic into (global) variables, wrapped to 32 bits.
import time
t0 = time.perf_counter()
i = x = y = t = 0
while i < 3000000:
    t = i * 3
    x = (x + t) & 0xFFFFFFFF
    y = x - i
    i = i + 1
print(time.perf_counter() - t0)
