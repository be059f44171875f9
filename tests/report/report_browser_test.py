#!/usr/bin/python3
"""The simulation report in a real browser: plays a small simulation, writes its page, opens it
in headless Chromium over the DevTools protocol (on a pipe, so no port and no display) and
fails on any console error, uncaught exception or request that leaves the page, and on any plot
that did not render.

    tests/report/report_browser_test.py --sim build/release/app/bridgewright-sim \
        --report scripts/sim-report [--page existing.html]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

PLOTS = ["plot-bridge-times", "plot-balance", "plot-income", "plot-teams", "plot-waits", "plot-offers"]

# What every plot must hold once drawn: an inline SVG with a real size and drawn marks.
CHECK_PLOTS = """
(() => {
  const out = {};
  for (const figure of document.querySelectorAll('figure.plot')) {
    const svg = figure.querySelector('svg');
    const box = svg ? svg.getBoundingClientRect() : null;
    out[figure.id] = {
      svg: !!svg,
      width: box ? box.width : 0,
      height: box ? box.height : 0,
      paths: svg ? svg.querySelectorAll('path').length : 0,
      images: svg ? svg.querySelectorAll('image').length : 0,
    };
  }
  return JSON.stringify({plots: out, tables: document.querySelectorAll('table').length,
                         title: document.title});
})()
"""


class Browser:
    """Chromium driven over --remote-debugging-pipe: commands go to its fd 3, replies come on fd 4."""

    def __init__(self, chromium, profile):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        arguments = [chromium, "--headless=new", "--remote-debugging-pipe", "--disable-gpu",
                     "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                     "--disable-background-networking", "--disable-sync", "--disable-component-update",
                     f"--user-data-dir={profile}", "about:blank"]
        if os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")

        def attach_pipes():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self.process = subprocess.Popen(arguments, pass_fds=(3, 4), preexec_fn=attach_pipes,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.next_id = 0
        self.buffer = b""
        self.events = []

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.wait_reply(self.next_id)

    def read_message(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        text, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(text)

    def wait_reply(self, wanted):
        while True:
            message = self.read_message()
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError(f"browser error: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def wait_event(self, method, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for event in self.events:
                if event.get("method") == method:
                    return event
            self.events.append(self.read_message())
        raise RuntimeError(f"no {method} within {timeout} s")

    def close(self):
        try:
            os.write(self.to_browser, json.dumps({"id": 0, "method": "Browser.close"}).encode() + b"\0")
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()
            self.process.wait()


def problems_of(events):
    found = []
    for event in events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            found.append("console error: " + " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"]))
        elif method == "Runtime.exceptionThrown":
            found.append("uncaught exception: " + params["exceptionDetails"].get("text", ""))
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            found.append("browser error: " + params["entry"].get("text", ""))
        elif method == "Network.requestWillBeSent":
            url = params["request"]["url"]
            if not url.startswith(("file:", "data:", "about:")):
                found.append("request that leaves the page: " + url)
    return found


def check_page(page, chromium):
    profile = tempfile.mkdtemp(prefix="bw-report-chromium-")
    browser = Browser(chromium, profile)
    try:
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Runtime", "Log", "Page", "Network"):
            browser.send(domain + ".enable", session=session)
        browser.send("Page.navigate", {"url": "file://" + os.path.abspath(page)}, session=session)
        browser.wait_event("Page.loadEventFired", timeout=60)
        result = browser.send("Runtime.evaluate", {"expression": CHECK_PLOTS, "returnByValue": True}, session=session)
        state = json.loads(result["result"]["value"])
        problems = problems_of(browser.events)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)

    for plot in PLOTS:
        drawn = state["plots"].get(plot)
        if not drawn:
            problems.append(f"{plot}: missing")
        elif not drawn["svg"] or drawn["width"] < 100 or drawn["height"] < 50 or drawn["paths"] < 10:
            problems.append(f"{plot}: not rendered ({drawn})")
        elif drawn["images"]:
            problems.append(f"{plot}: holds raster images")
    if state["tables"] < 2:
        problems.append(f"only {state['tables']} tables")
    return state, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sim", help="bridgewright-sim, to play the small simulation")
    parser.add_argument("--report", help="scripts/sim-report")
    parser.add_argument("--page", help="check this page instead of making one")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    args = parser.parse_args()

    work = None
    page = args.page
    if not page:
        work = tempfile.mkdtemp(prefix="bw-report-test-")
        subprocess.run([args.sim, "--seeds", "1-2", "--strategies", "greedy", "saver", "idle", "ads", "diamonds",
                        "notap", "--bridges", "1", "--jobs", "4", "--out", work], check=True)
        subprocess.run([args.report, work], check=True)
        page = os.path.join(work, "report.html")
    try:
        state, problems = check_page(page, args.chromium)
    finally:
        if work:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{page}: {len(state['plots'])} plots, {state['tables']} tables")
    for problem in problems:
        print("FAIL " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
