#!/usr/bin/env python3
"""The folder map of the README against the checkout.

    check_layout.py --repo REPO

The section "## Layout" of REPO/README.md has one item for each top-level folder, which
begins with the folder's name in backquotes (- `name/`: ...). Every folder of the
checkout must have its item, once, and every item must name a folder that exists.
Hidden folders and the folders that .gitignore leaves out at the top (the build
folders, run/) are not the checkout's.
"""
import argparse
import fnmatch
import os
import re
import sys

from checks import check, finish


def ignored_at_top(repo):
    """The patterns of .gitignore that name folders at the top (/name/ or name/)."""
    patterns = []
    try:
        with open(os.path.join(repo, ".gitignore")) as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith(("#", "!")) and line.endswith("/"):
                    patterns.append(line.strip("/"))
    except FileNotFoundError:
        pass
    return patterns


def folders(repo):
    ignored = ignored_at_top(repo)
    return {name for name in os.listdir(repo)
            if os.path.isdir(os.path.join(repo, name)) and not name.startswith(".")
            and not any(fnmatch.fnmatchcase(name, p) for p in ignored)}


def layout_items(readme):
    """The folder names of the items of the section Layout, in order."""
    with open(readme) as f:
        text = f.read()
    m = re.search(r"^## Layout\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not m:
        return None
    return re.findall(r"^- `([^`/]+)/`", m.group(1), re.M)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--repo", required=True)
    args = ap.parse_args()
    items = layout_items(os.path.join(args.repo, "README.md"))
    if check(items is not None, "README.md has no section \"## Layout\""):
        present = folders(args.repo)
        for name in sorted(present - set(items)):
            check(False, f"README.md, Layout: the folder {name}/ has no item")
        for name in sorted(set(items) - present):
            check(False, f"README.md, Layout: the item {name}/ names no folder of the checkout")
        for name in sorted({n for n in items if items.count(n) > 1}):
            check(False, f"README.md, Layout: the folder {name}/ has {items.count(name)} items")
    return finish("check of the README's folder map")


if __name__ == "__main__":
    sys.exit(main())
