#ifndef TOOL_RUNNER_H
#define TOOL_RUNNER_H

// Runs a command-line tool and keeps its exit code, stdout and stderr apart.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;


struct ToolResult {
	int			exitCode = -1;
	std::string	out;
	std::string	err;
};


inline std::string
ReadText(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file),
		std::istreambuf_iterator<char>());
}


inline void
WriteText(const std::string& path, const std::string& text)
{
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file << text;
}


inline bool
Exists(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}


// A fresh folder per test.
inline std::string
TestDir()
{
	const testing::TestInfo* info
		= testing::UnitTest::GetInstance()->current_test_info();
	std::string name = std::string(info->test_suite_name()) + "_"
		+ info->name();
	for (char& c : name) {
		if (c == '/')
			c = '_';
	}
	// under the test's working folder, its build's: another checkout's
	// tests may run at the same time, with the same names
	char cwd[4096];
	std::string base = getcwd(cwd, sizeof(cwd)) != NULL
		? std::string(cwd) + "/" : testing::TempDir();
	std::string dir = base + "tool_tmp/" + name;
	std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
	if (system(command.c_str()) != 0)
		ADD_FAILURE() << "cannot make " << dir;
	return dir;
}


// dir keeps the captured output; the tool runs in cwd when one is given.
inline ToolResult
RunTool(const std::string& tool, const std::vector<std::string>& args,
	const std::string& dir, const std::string& cwd = "")
{
	ToolResult result;
	std::string outPath = dir + "/.stdout";
	std::string errPath = dir + "/.stderr";
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(tool.c_str()));
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(NULL);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (!cwd.empty())
		posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
	pid_t pid;
	int error = posix_spawn(&pid, tool.c_str(), &actions, NULL, argv.data(),
		environ);
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0)
		return result;
	int status;
	if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
		result.exitCode = WEXITSTATUS(status);
	result.out = ReadText(outPath);
	result.err = ReadText(errPath);
	unlink(outPath.c_str());
	unlink(errPath.c_str());
	return result;
}

#endif // TOOL_RUNNER_H
