/*
 * Prints one fixed line and returns 0 for the attach tests.
 */
#include <stdio.h>

int
main(void)
{
	puts("probe ok");
	return 0;
}
