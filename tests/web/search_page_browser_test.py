#!/usr/bin/env python3
"""The search page in a real browser: headless Chromium driven by Selenium
against LOOKIXD on loopback. Types queries as a user does and reads what
the page shows; keeps screenshots of the results page in ARTIFACT_DIR, and
the README's pictures of it in PICTURE_DIR current.

The README's pictures are of PICTURE_FIXTURE's 电脑 at desktop and phone
width. Each PNG carries (in a tEXt chunk) a digest of the HTML it was
taken of and the window's size: the page's HTML, CSS, script and results
are all in that HTML. A picture whose digest is that of the page served
now is current and left alone, whatever the pixels of this Chromium (fonts
and versions differ by a few pixels; such noise is no change). One that is
missing, or was taken of another page, is written anew from this page, and
the check fails so that the new picture gets committed with the change
that made it.

Usage: search_page_browser_test.py BIN_DIR FIXTURE ARTIFACT_DIR
                                   PICTURE_FIXTURE PICTURE_DIR
Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when
Chromium, its driver or Selenium cannot be had."""

import hashlib
import os
import shutil
import struct
import sys
import tempfile
import time
import urllib.request
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lookixd_process import Lookixd, check, checks_status, wait_until  # noqa: E402

SKIP = 77
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    print("SKIPPED: python3-selenium is not installed")
    sys.exit(SKIP)
if not (os.access(CHROMIUM, os.X_OK) and os.access(DRIVER, os.X_OK)):
    print("SKIPPED: chromium and chromium-driver are not installed")
    sys.exit(SKIP)

def browser(profile, javascript=True, width=1000, height=900):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile,
                 "--window-size=%d,%d" % (width, height)):
        options.add_argument(flag)
    # Chromium's sandbox refuses to run as root; anyone else keeps it.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if not javascript:
        options.add_experimental_option(
            "prefs", {"profile.managed_default_content_settings.javascript": 2})
    return webdriver.Chrome(service=Service(DRIVER), options=options)


PICTURE_KEY = b"dix-page-sha256"


def picture_stamp(path):
    """The digest a picture at `path` was taken of, or None."""
    try:
        with open(path, "rb") as f:
            png = f.read()
    except OSError:
        return None
    at = 8
    while at + 8 <= len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        data = png[at + 8:at + 8 + length]
        if kind == b"tEXt" and data.startswith(PICTURE_KEY + b"\0"):
            return data[len(PICTURE_KEY) + 1:].decode("ascii")
        at += 12 + length
    return None


def stamped(png, stamp):
    """`png` with a tEXt chunk holding `stamp` after its header chunk."""
    data = PICTURE_KEY + b"\0" + stamp.encode("ascii")
    chunk = struct.pack(">I", len(data)) + b"tEXt" + data
    chunk += struct.pack(">I", zlib.crc32(b"tEXt" + data) & 0xFFFFFFFF)
    header_end = 8 + 12 + struct.unpack(">I", png[8:12])[0]
    return png[:header_end] + chunk + png[header_end:]


def keep_picture(driver, url, size, path):
    """Keeps `path` a picture of `url` in a window of `size` (width,
    height). Returns "current", "written" (there was none) or "rewritten"
    (it was of another page)."""
    # Straight to the server on loopback, past any proxy of the environment.
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(url) as response:
        html = response.read()
    stamp = hashlib.sha256(html + b"\n%dx%d" % size).hexdigest()
    old = picture_stamp(path)
    if old == stamp:
        return "current"
    driver.set_window_size(*size)
    driver.get(url)
    # Fonts are in once the page says so; then a frame to paint them.
    driver.execute_async_script(
        "var done = arguments[arguments.length - 1];"
        "document.fonts.ready.then(() => requestAnimationFrame(() => done()));")
    png = stamped(driver.get_screenshot_as_png(), stamp)
    new = path + ".new"
    with open(new, "wb") as f:
        f.write(png)
    os.replace(new, path)
    return "written" if old is None else "rewritten"


def headwords(driver):
    # In one script: the results may be replaced while they are read.
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#results .hw'), e => e.textContent)")


def type_query(driver, text):
    """Types `text` into the search field as a user does; returns the
    milliseconds from the last keystroke to the results on screen, as the
    page measured them, and the headwords shown."""
    field = driver.find_element(By.ID, "q")
    field.clear()
    for character in text:
        field.send_keys(character)
    shown = wait_until(lambda: driver.find_element(By.ID, "results").get_attribute("data-ms"))
    return (int(shown) if shown else None), headwords(driver)


# The README's pictures: name, window size.
PICTURES = (("search-page.png", (1000, 900)), ("search-page-phone.png", (390, 844)))


def keep_pictures(bin_dir, fixture, directory, profile):
    """Keeps the README's pictures of the page current (see above)."""
    with Lookixd(bin_dir, fixture) as server:
        driver = browser(profile)
        try:
            for name, size in PICTURES:
                path = os.path.join(directory, name)
                kept = keep_picture(driver, server.url + "/?q=%E7%94%B5%E8%84%91", size, path)
                print("picture %s: %s" % (path, kept))
                why = {"current": "", "written": " (it was missing: written now, commit it)",
                       "rewritten": " (it was of another page: taken anew, commit it)"}[kept]
                check(kept == "current", "%s is a picture of the page as it is%s" % (path, why))
        finally:
            driver.quit()


def main():
    bin_dir, fixture, artifacts, picture_fixture, pictures = sys.argv[1:6]
    os.makedirs(artifacts, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="browser-")
    timings = {}
    try:
        with Lookixd(bin_dir, fixture) as server:
            driver = browser(os.path.join(scratch, "profile"))
            try:
                driver.get(server.url + "/")
                label = driver.find_element(By.CSS_SELECTOR, "label[for=q]")
                check(label.text != "", "the search field has a label")
                check(driver.find_element(By.ID, "results").get_attribute("aria-live") == "polite",
                      "results are announced to screen readers")
                # The icon the page links and the one browsers ask for unasked.
                icons = driver.execute_async_script(
                    "var done = arguments[arguments.length - 1];"
                    "Promise.all([document.querySelector('link[rel=icon]').href, '/favicon.ico']"
                    ".map(u => fetch(u).then(r => r.status + ' ' + r.headers.get('Content-Type'))))"
                    ".then(done, e => done(String(e)));")
                check(icons == ["200 image/svg+xml; charset=utf-8"] * 2,
                      "the page's icon is there (%s)" % icons)

                for query, first in (("dog", "狗"), ("电脑", "电脑"), ("dian nao", "电脑"),
                                     ("diàn nǎo", "电脑")):
                    ms, words = type_query(driver, query)
                    timings[query] = ms
                    check(words[:1] == [first], "typing %r shows %s first (got %s)" %
                          (query, first, words[:3]))
                    check(ms is not None and ms < 1000,
                          "results of %r within a second of the last keystroke (%s ms)" %
                          (query, ms))
                check("q=dian+nao" in driver.current_url or "q=di%C3%A0n" in driver.current_url,
                      "the address holds the query (%s)" % driver.current_url)

                ms, words = type_query(driver, "compter")
                suggestions = [a.text for a in
                               driver.find_elements(By.CSS_SELECTOR, "#results .suggestions a")]
                check(words == [] and suggestions[:1] == ["computer"],
                      "a misspelling offers its near spelling (%s)" % suggestions)
                driver.find_element(By.CSS_SELECTOR, "#results .suggestions a").click()
                wait_until(lambda: headwords(driver))
                check("电脑" in headwords(driver), "the suggestion, clicked, finds 电脑")

                # A Chinese word comes with its compounds, as LOOKIX hanzi
                # gives them; a click on a headword shows the words made
                # with it.
                ms, words = type_query(driver, "电")
                check(words == ["电", "电话", "电脑", "电视", "手电"],
                      "typing 电 shows the word, then its compounds (%s)" % words)
                [link] = [a for a in driver.find_elements(By.CSS_SELECTOR, "#results .hw")
                          if a.text == "电脑"]
                link.click()
                wait_until(lambda: headwords(driver) == ["电脑"])
                check(headwords(driver) == ["电脑"], "clicking 电脑 shows the words made with it")
                check("match=contains" in driver.current_url, "the address names the compounds")
                driver.back()
                wait_until(lambda: "手电" in headwords(driver))
                check(headwords(driver)[:1] == ["电"] and "手电" in headwords(driver),
                      "Back returns to the word's results")

                # Pages of a long answer (two entries a page here).
                driver.get(server.url + "/?q=%E7%94%B5&limit=2")
                check(headwords(driver) == ["电", "电话"], "the first page (%s)" % headwords(driver))
                # Gone if the browser loads another page instead of the script.
                driver.execute_script("window.samePage = true")
                driver.find_element(By.CSS_SELECTOR, "#results a[rel=next]").click()
                wait_until(lambda: headwords(driver) == ["电脑", "电视"])
                check(headwords(driver) == ["电脑", "电视"],
                      "Next shows the next page (%s)" % headwords(driver))
                check("offset=2" in driver.current_url and "limit=2" in driver.current_url,
                      "the address names the page (%s)" % driver.current_url)
                active = driver.switch_to.active_element
                check("Entries 3 to 4" in active.text,
                      "keyboard users go on from the new page's first line (%r)" % active.text)
                driver.find_element(By.CSS_SELECTOR, "#results a[rel=next]").click()
                wait_until(lambda: headwords(driver) == ["手电"])
                check(headwords(driver) == ["手电"] and
                      not driver.find_elements(By.CSS_SELECTOR, "#results a[rel=next]"),
                      "the last page has no Next (%s)" % headwords(driver))
                driver.back()
                wait_until(lambda: headwords(driver) == ["电脑", "电视"])
                check(headwords(driver) == ["电脑", "电视"], "Back returns to the page before")
                check(driver.execute_script("return window.samePage === true"),
                      "the script turned the pages without loading the page again")

                # Keyboard alone: from the field by Tab to a headword, Enter.
                type_query(driver, "tea")
                field = driver.find_element(By.ID, "q")
                field.send_keys(Keys.ENTER)
                active = driver.switch_to.active_element
                for _ in range(12):
                    active.send_keys(Keys.TAB)
                    active = driver.switch_to.active_element
                    if "hw" in (active.get_attribute("class") or ""):
                        break
                check(active.text == "茶", "Tab reaches the first headword (%r)" % active.text)
                active.send_keys(Keys.ENTER)
                wait_until(lambda: "茶馆" in headwords(driver))
                check("茶馆" in headwords(driver), "Enter on a headword shows its compounds")

                ms, words = type_query(driver, "dog")
                shot = os.path.join(artifacts, "search-page.png")
                driver.save_screenshot(shot)
                print("screenshot: " + os.path.abspath(shot))

                # A phone-width screen: nothing wider than the screen.
                driver.set_window_size(375, 800)
                wide = driver.execute_script(
                    "return document.documentElement.scrollWidth - "
                    "document.documentElement.clientWidth")
                check(wide <= 0, "a phone-width screen needs no sideways scrolling (%s px)" % wide)
                driver.save_screenshot(os.path.join(artifacts, "search-page-phone.png"))
            finally:
                driver.quit()

            # The same address without JavaScript: the server's results.
            driver = browser(os.path.join(scratch, "profile-nojs"), javascript=False)
            try:
                driver.get(server.url + "/?q=tea")
                words = headwords(driver)
                check(words[:1] == ["茶"] and "绿茶" in words,
                      "/?q=tea without JavaScript shows 茶 first (%s)" % words)
                check(driver.find_element(By.ID, "q").get_attribute("value") == "tea",
                      "the search field holds the query")
                driver.find_element(By.CSS_SELECTOR, "#results .hw").click()
                check("茶馆" in headwords(driver),
                      "without JavaScript a headword still leads to its compounds")

                # An address that is no page: a page saying so, to search from.
                driver.get(server.url + "/no-such-page")
                status = driver.find_element(By.CSS_SELECTOR, "#results .status").text
                check("404 Not found" in status and "/no-such-page" in status,
                      "an unknown address shows a page that says so (%r)" % status)
                check(driver.title.startswith("Not found"), "its title says so (%r)" % driver.title)
                field = driver.find_element(By.ID, "q")
                field.send_keys("tea", Keys.ENTER)
                wait_until(lambda: headwords(driver)[:1] == ["茶"])
                check(headwords(driver)[:1] == ["茶"], "and the search works from it")

                # Pages, link by link, each a page from the server.
                driver.get(server.url + "/?q=%E7%94%B5&limit=2")
                pages = [headwords(driver)]
                for rel in ("next", "next", "prev"):
                    # The click starts the next page's load; wait for it,
                    # not only for the page it leaves.
                    links = wait_until(lambda: driver.find_elements(
                        By.CSS_SELECTOR, "#results a[rel=%s]" % rel))
                    if not links:
                        pages.append("no %s link" % rel)
                        break
                    before = driver.current_url
                    links[0].click()
                    wait_until(lambda: driver.current_url != before)
                    pages.append(wait_until(lambda: headwords(driver)) or [])
                check(pages == [["电", "电话"], ["电脑", "电视"], ["手电"], ["电脑", "电视"]],
                      "without JavaScript Next and Previous page through (%s)" % pages)

                # Letters that are English and pinyin: both, each under its heading.
                driver.get(server.url + "/?q=xue&limit=2")
                groups = driver.find_elements(By.CSS_SELECTOR, "#results h2.kind")
                check([g.text for g in groups] == ["As English", "As pinyin"] and
                      headwords(driver) == ["薛", "学", "雪"],
                      "/?q=xue shows English, then pinyin, under headings (%s, %s)"
                      % ([g.text for g in groups], headwords(driver)))
                driver.find_element(By.CSS_SELECTOR, "#results a[rel=next]").click()
                check(headwords(driver) == ["薛"] and
                      not driver.find_elements(By.CSS_SELECTOR, "#results h2.kind"),
                      "its pinyin group's next page is of pinyin alone (%s)" % headwords(driver))
            finally:
                driver.quit()
        keep_pictures(bin_dir, picture_fixture, pictures, os.path.join(scratch, "profile-pictures"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("last keystroke to first results (ms): " +
          ", ".join("%s %s" % (q, ms) for q, ms in timings.items()))
    return checks_status()


if __name__ == "__main__":
    sys.exit(main())
