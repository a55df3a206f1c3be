/*
 * Process entry point; RunRequest's result becomes the exit status.
 */
#include "cgi/driver.h"

int main() { return corvane::RunRequest(); }
