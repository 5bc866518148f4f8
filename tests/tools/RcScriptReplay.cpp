// Replays inputs of the generated-script fuzz target, each in a process of
// its own, and reports the slowest and the largest: what shows that no
// script takes more than a second or 256 MB in a Release build.
//
//	rc_script_replay CORPUS_FOLDER_OR_FILE...

#include "RcScriptRun.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>


// Walks a folder depth first and appends each file it reaches to files; a path that is not a
// folder is appended as it stands. A path that stat or opendir refuses adds nothing, so a command
// line of only such paths ends in the usage message.
static void
collect(const std::string& path, std::vector<std::string>& files)
{
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return;
	if (!S_ISDIR(st.st_mode)) {
		files.push_back(path);
		return;
	}
	DIR* dir = opendir(path.c_str());
	if (dir == NULL)
		return;
	while (struct dirent* entry = readdir(dir)) {
		// Skips "." and "..", without which the recursion would not end, and hidden files with
		// them.
		if (entry->d_name[0] != '.')
			collect(path + "/" + entry->d_name, files);
	}
	closedir(dir);
}


int
main(int argc, char** argv)
{
	std::vector<std::string> files;
	for (int i = 1; i < argc; i++)
		collect(argv[i], files);
	if (files.empty()) {
		fprintf(stderr, "usage: rc_script_replay CORPUS...\n");
		return 1;
	}

	double slowest = 0;
	long largest = 0;
	std::string slowestFile, largestFile;
	int failures = 0;
	for (const std::string& file : files) {
		std::ifstream in(file, std::ios::binary);
		std::string bytes((std::istreambuf_iterator<char>(in)),
			std::istreambuf_iterator<char>());
		struct timespec start, end;
		// The input is already in memory here, so the time covers the fork, the run and the wait,
		// not the reading.
		clock_gettime(CLOCK_MONOTONIC, &start);
		pid_t child = fork();
		if (child == 0) {
			run_generated_script((const uint8_t*)bytes.data(), bytes.size());
			_exit(0);
		}
		int status;
		struct rusage usage;
		// wait4 gives the usage of this one child; getrusage(RUSAGE_CHILDREN) would give the
		// largest of all children so far.
		if (child < 0 || wait4(child, &status, 0, &usage) != child) {
			perror("rc_script_replay");
			return 1;
		}
		clock_gettime(CLOCK_MONOTONIC, &end);
		// An abort() in run_generated_script ends the child by a signal, which counts as a failure
		// here without stopping the replay.
		if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
			fprintf(stderr, "%s: failed\n", file.c_str());
			failures++;
		}
		double seconds = (end.tv_sec - start.tv_sec)
			+ (end.tv_nsec - start.tv_nsec) / 1e9;
		if (seconds > slowest) {
			slowest = seconds;
			slowestFile = file;
		}
		if (usage.ru_maxrss > largest) {
			largest = usage.ru_maxrss;
			largestFile = file;
		}
	}
	printf("%zu inputs, %d failed\n", files.size(), failures);
	printf("slowest: %.3f s (%s)\n", slowest, slowestFile.c_str());
	// ru_maxrss is taken in kilobytes, so 262144 prints as 256.0 MB.
	printf("largest: %.1f MB resident (%s)\n", largest / 1024.0,
		largestFile.c_str());
	return failures == 0 ? 0 : 1;
}
