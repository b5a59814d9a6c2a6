def f(x):
    """doc"""
    return f"{x!r}" + r"\n" # c
