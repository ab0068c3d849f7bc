# An empty program: the start-up of Python alone.
