#!/usr/bin/env python3
"""The search page in a real browser: headless Chromium driven by Selenium
against LOOKIXD on loopback. Types queries as a user does and reads what
the page shows; keeps a screenshot of the results page.

Usage: search_page_browser_test.py BIN_DIR FIXTURE ARTIFACT_DIR
Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when
Chromium, its driver or Selenium cannot be had."""

import os
import shutil
import sys
import tempfile
import time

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


def main():
    bin_dir, fixture, artifacts = sys.argv[1:4]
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
                check(headwords(driver)[:1] == ["茶"], "and the search works from it")

                # Pages, link by link, each a page from the server.
                driver.get(server.url + "/?q=%E7%94%B5&limit=2")
                pages = [headwords(driver)]
                for rel in ("next", "next", "prev"):
                    driver.find_element(By.CSS_SELECTOR, "#results a[rel=%s]" % rel).click()
                    pages.append(headwords(driver))
                check(pages == [["电", "电话"], ["电脑", "电视"], ["手电"], ["电脑", "电视"]],
                      "without JavaScript Next and Previous page through (%s)" % pages)
            finally:
                driver.quit()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("last keystroke to first results (ms): " +
          ", ".join("%s %s" % (q, ms) for q, ms in timings.items()))
    return checks_status()


if __name__ == "__main__":
    sys.exit(main())
