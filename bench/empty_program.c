// The start-up floor for `vorn --help`: a program that does nothing, linked the same way.
int main(void) { return 0; }
