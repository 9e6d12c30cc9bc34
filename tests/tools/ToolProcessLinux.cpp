#include "tests/tools/ToolProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

extern char** environ;

namespace {

// Fontconfig, which the plug-in's panel reaches through Cairo, loses a few
// allocations of its own once per process; in a sanitizer build the tool
// would report them as its leaks. Elsewhere the variable is ignored. The
// file is the test's own: one shared by all would be rewritten by one test
// while another's tool reads it.
std::vector<std::string> toolEnvironment()
{
    const std::string suppressions = std::filesystem::absolute(workFolder() + "lsan-suppressions.txt").string();
    std::ofstream(suppressions) << "leak:libfontconfig.so\n";
    const std::string options = "suppressions=" + suppressions + ":print_suppressions=0";
    std::vector<std::string> variables;
    bool found = false;
    for (char** variable = environ; *variable; ++variable) {
        variables.emplace_back(*variable);
        if (variables.back().rfind("LSAN_OPTIONS=", 0) == 0) {
            variables.back() += ":" + options;
            found = true;
        }
    }
    if (!found) variables.push_back("LSAN_OPTIONS=" + options);
    return variables;
}

}  // namespace

std::string binFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string program(path, length > 0 ? static_cast<size_t>(length) : 0);
    return program.substr(0, program.find_last_of('/') + 1);
}

ToolRun runTool(const std::vector<std::string>& arguments)
{
    const std::string runFiles = nextRunFiles();
    const std::string outPath = runFiles + "stdout.txt", errPath = runFiles + "stderr.txt";
    const std::string program = hostProgram();
    std::vector<char*> argv = { const_cast<char*>(program.c_str()) };
    for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    static const std::vector<std::string> environment = toolEnvironment();
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);

    ToolRun run;
    if (spawned != 0) {
        ADD_FAILURE() << "could not start " << program;
        return run;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << program << " did not finish within two minutes";
    }
    // A crash shows as the shell shows it, 128 plus the signal: never 0, 1 or 2.
    if (WIFEXITED(status)) run.exitCode = static_cast<uint32_t>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status)) run.exitCode = 128u + static_cast<uint32_t>(WTERMSIG(status));
    run.out = readToolText(outPath);
    run.err = readToolText(errPath);
    return run;
}
