#include <cstdio>
int main() { std::puts("bridgewright"); return 0; }
