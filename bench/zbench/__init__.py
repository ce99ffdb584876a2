"""Zentrova's benchmark, one module per concern; bench/bench.py is its command
line, and its docstring says what each figure is, which options there are and
which module defines what. Imports go one way, from the command line down:
cli -> modes -> startup, playback, windows -> memory, launch, cpu, report ->
server, proc, display, x11, media -> common; no module imports one above it."""
