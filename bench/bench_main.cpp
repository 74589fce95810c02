// An empty entry point that returns 0 and runs nothing.
int main(){}
