// Entry point: parses the command line and hands over to the runner (headless) or the desktop
// front-end.
int main() { return 0; }
