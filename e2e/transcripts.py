"""The transcripts of the docs pages, and their runs as printed.

A transcript is a code block of a page (fenced by ``` or indented by four blanks) whose
first line begins with "$ ": each such line is a command, the lines up to the next one
what it printed (standard output and error together; a printed line "..." stands for
any lines, and trailing blanks are not compared). Code without a prompt (a synopsis, a
file's lines, a program in Python) is not a transcript.

A transcript that cannot be run where the checks run (one that times a benchmark, one
that needs a cluster) is marked in the page source by a comment on the lines before it:

    <!-- example not run: the reason -->

and is passed over, with the reason printed. Every transcript of a page runs in one
shell, one after the other, each starting in the same folder, so that a later one sees
the files an earlier one made. A program that asks (quaskel, brindor) and is run without
a redirection of its input gets the answers of the main job's answer file, and the
answers that its transcript shows typed among the prompts are not compared.
"""
import os
import re
import shlex
import subprocess
from collections import namedtuple

from checks import check

# The programs that ask, whose transcripts show the typed answers among the prompts.
DIALOGUES = ["quaskel", "brindor"]

NOT_RUN = re.compile(r"<!--\s*example not run:\s*(.*?)\s*-->", re.S)

# line: the line of the page where the block begins (from 1); section: the title of the
# "## " section it is in; commands: (command, printed lines); not_run: the reason of its
# mark, or None.
Transcript = namedtuple("Transcript", "line section commands not_run")


def transcripts(page, example_sections_only=False):
    """The transcripts of the page (a path), in order; only those of the sections whose
    title begins with "Example" when example_sections_only is set."""
    with open(page) as f:
        lines = f.read().split("\n")
    found = []
    section = ""
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("## "):
            section = line[3:].strip()
            i += 1
            continue
        body, start = None, i
        if line.startswith("```"):
            j = i + 1
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            body, i = lines[i + 1:j], j + 1
        elif line.startswith("    $ ") and (i == 0 or lines[i - 1].strip() == ""):
            j = i
            while j < len(lines) and (lines[j].startswith("    ") or lines[j].strip() == ""):
                j += 1
            body, i = [l[4:] for l in lines[i:j]], j
        else:
            i += 1
            continue
        if not body or not body[0].startswith("$ "):
            continue
        if example_sections_only and not section.startswith("Example"):
            continue
        # The mark: a comment on the lines right before the block (blank lines between).
        k = start - 1
        while k >= 0 and lines[k].strip() == "":
            k -= 1
        before = []
        while k >= 0 and lines[k].strip() != "":
            before.insert(0, lines[k])
            k -= 1
        mark = NOT_RUN.search("\n".join(before))
        commands = []
        for l in body:
            if l.startswith("$ "):
                commands.append((l[2:], []))
            else:
                commands[-1][1].append(l)
        for _, printed in commands:
            while printed and printed[-1].strip() == "":
                printed.pop()
        found.append(Transcript(start + 1, section, commands, mark.group(1) if mark else None))
    return found


def printed_match(printed, got):
    """Whether the lines got are the printed ones, where a printed line "..." stands for any
    lines; trailing blanks are not compared."""
    printed = [l.rstrip() for l in printed]
    got = [l.rstrip() for l in got]

    def match(i, j):
        if i == len(printed):
            return j == len(got)
        if printed[i] == "...":
            return any(match(i + 1, k) for k in range(j, len(got) + 1))
        return j < len(got) and printed[i] == got[j] and match(i + 1, j + 1)
    return match(0, 0)


def run_transcripts(name, blocks, start, env, answers_dir, timeout=900):
    """Runs the transcripts of one page in one shell, each from the folder start, and
    checks what every command printed against the page. answers_dir holds the answer
    files (PROGRAM.answers) of the dialogues. Returns how many commands ran."""
    commands, starts = [], set()
    for block in blocks:
        starts.add(len(commands))
        commands += block.commands
    script = ["exec 2>&1"]
    expected = []
    for k, (command, printed) in enumerate(commands):
        if k in starts:
            script.append(f"cd {shlex.quote(start)}")
        stdin = "/dev/null"
        words = command.split()
        if words and words[0] in DIALOGUES and "<" not in command:
            answers_file = os.path.join(answers_dir, words[0] + ".answers")
            with open(answers_file) as f:
                answers = f.read().splitlines()
            shown = []
            for line in printed:
                if answers and line.rstrip() == answers[0].rstrip():
                    answers.pop(0)
                else:
                    shown.append(line)
            printed = shown
            stdin = answers_file
        expected.append(printed)
        script += [f"printf '\\036{k}\\n'", "{", command, f"}} < {shlex.quote(stdin)}"]
    script.append("printf '\\036end\\n'")
    run = subprocess.run(["bash", "-c", "\n".join(script)], capture_output=True, text=True, env=env,
                         timeout=timeout)
    outputs = {}
    for part in run.stdout.split("\036")[1:]:
        key, _, text = part.partition("\n")
        outputs[key] = text.splitlines()
    for k, (command, _) in enumerate(commands):
        got = outputs.get(str(k))
        if not check(got is not None, f"{name}: the examples stopped before `{command}`:\n{run.stdout[-1500:]}"):
            return k
        check(printed_match(expected[k], got),
              f"{name}: `{command}` printed\n    " + "\n    ".join(got[:40]) +
              "\n  where the page shows\n    " + "\n    ".join(expected[k][:40]))
    return len(commands)


def needs_c04(blocks):
    """Whether the transcripts use the daily C04 file that python3-astropy ships."""
    return any("eopc04_IAU2000.62-now" in command for b in blocks for command, _ in b.commands)


def have_c04():
    listed = subprocess.run(["dpkg", "-L", "python3-astropy"], capture_output=True, text=True)
    return "eopc04_IAU2000.62-now" in listed.stdout
