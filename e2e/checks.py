"""What the end-to-end checks share: a failed check is noted with its message and the
run goes on, so that one run reports every failure; the end prints them all."""
import shutil

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def finish(name, scratch=None, keep=False):
    """Prints the failures and returns 1 (keeping scratch for inspection), or returns 0
    and removes scratch unless keep is set. scratch may be None."""
    if failures:
        print(f"\n{name} FAILED:")
        for message in failures:
            print("  " + message)
        if scratch:
            print(f"kept for inspection: {scratch}")
        return 1
    if scratch:
        if keep:
            print(f"kept: {scratch}")
        else:
            shutil.rmtree(scratch)
    print(f"\n{name} passed")
    return 0
