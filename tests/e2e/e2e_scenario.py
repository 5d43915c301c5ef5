"""The real program driven through a whole event, checked in its data file.

Run by run_e2e.sh, which provides the X server and the accessibility bus.
Each step below is one thing an organiser does; the checks after it read the
database with the sqlcipher client and the screen over AT-SPI.
"""

import argparse
import hashlib
import os
import signal
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from quorva_driver import Driver, DriverError, copyProgram, keepLog, waitFor  # noqa: E402
import quorva_windows as ui  # noqa: E402

FIRST_PRIZE = {"title": "一等奖", "all": 2, "per": 1, "item": "笔记本电脑", "picture": "礼品盒.png"}
THIRD_PRIZE = {"title": "三等奖", "all": 20, "per": 20, "item": "电影票", "picture": None}

# Participants typed into the list: Chinese names, Latin letters, a quote,
# full-width brackets (that one pasted, as names often are).
TYPED = ["张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆", "赵磊", "黄敏", "Tom Lee", "O'Neil",
         "李四（财务部）"]
PASTED = {"李四（财务部）"}
# Pasted into the import window: blanks around a name are trimmed, blank lines
# and names already present (or twice in the list) are skipped and counted.
IMPORT_LINES = ["王小明", "  陈大文  ", "", "   ", "张伟", "Ana María", "王小明",
                "周杰", "吴婷", "徐涛", "孙丽", "马超"]
IMPORTED = ["王小明", "陈大文", "Ana María", "周杰", "吴婷", "徐涛", "孙丽", "马超"]
# The number generator: A001 to A030 without the numbers containing a 4.
GENERATED = [f"A{n:03d}" for n in range(1, 31) if "4" not in f"A{n:03d}"]
NAMES = TYPED + IMPORTED + GENERATED
# A list from a spreadsheet saved as CSV in GBK, as Chinese spreadsheet
# programs save it: name, department, tickets, under a header row. The names
# are shown with their department, so this 张伟 stays apart from the typed one.
DEPARTMENT_ROWS = [("张伟", "市场部", "2"), ("林涛", "市场部", "3"), ("郑爽", "市场部", "1"),
                   ("何静", "研发部", "5"), ("罗刚", "研发部", "1"), ("高峰", "行政部", "1")]
DEPARTMENT_PRIZE = {"title": "市场部专项奖", "all": 2, "per": 2, "item": "蓝牙耳机",
                    "picture": None}
# The verifier built beside the program (set from the command line).
VERIFIER = None


def check(condition, message):
    if not condition:
        raise DriverError(message)


class Scenario:
    def __init__(self, d):
        self.d = d
        self.centre = None  # the draw screen's centre text (rolling names, results)
        self.prize_ids = {}

    # Steps ---------------------------------------------------------------

    def startProgram(self):
        d = self.d
        d.startProgram()
        self.centre = d.waitForLabel(ui.MAIN, ui.READY_PROMPT)

    def checkFreshDatabase(self):
        d = self.d
        check(os.path.isfile(d.db_path), "the program did not create Data/Data.dll")
        tables = {row[0] for row in d.sql("select name from sqlite_master")}
        for name in ("tb_Prize", "tb_Name", "vb_Prize_HadNum"):
            check(name in tables, f"{name} missing from the new database (has {sorted(tables)})")
        check(d.sqlValue("select count(*) from tb_Prize") == "0", "a new database holds prizes")
        check(d.sqlValue("select count(*) from tb_Name") == "0", "a new database holds names")

    def enterPrizes(self):
        d = self.d
        ui.openPrizeList(d)
        # The list shows this entry from the start, but only a choice stores it.
        ui.setDrawOrder(d, "从后面奖项开始抽奖（小奖 -> 大奖）")
        d.checkBox(ui.PRIZE_LIST, "抽奖界面不显示奖品名称和奖品图片", False)
        d.checkBox(ui.PRIZE_LIST, "限制每人只能中奖一次（不允许重复中奖）", True)
        for prize, shot in ((FIRST_PRIZE, "prize-editor"), (THIRD_PRIZE, None)):
            ui.addPrize(d, prize["title"], prize["all"], prize["per"], prize["item"],
                        prize["picture"], screenshot=shot)
        d.screenshot("prize-list")
        ui.closeWindow(d, ui.PRIZE_LIST)

        rows = d.sql("select id, Title, AllNum, PerNum, PrizeTitle, PicName, Sort "
                     "from tb_Prize order by Sort")
        expected = [[FIRST_PRIZE["title"], "2", "1", "笔记本电脑", "礼品盒.png", "1"],
                    [THIRD_PRIZE["title"], "20", "20", "电影票", "", "2"]]
        check([r[1:] for r in rows] == expected, f"tb_Prize holds {rows}, expected {expected}")
        self.prize_ids = {r[1]: r[0] for r in rows}
        config = open(os.path.join(d.program_dir, "Data", "Config.ini"), "rb").read().decode("utf-8", "replace")
        for line in ("PrizeSort=desc", "HidePrizeNameAndPic=0", "NotAllowRepeat=1"):
            check(line in config.splitlines(), f"Config.ini lacks {line}: {config!r}")

    def enterNames(self):
        d = self.d
        ui.openNameList(d)
        check(ui.nameCount(d) == 0, "the participant list of a new database is not empty")
        ui.addNamesInList(d, TYPED, pasted=PASTED)
        counts = ui.importNames(d, IMPORT_LINES, screenshot="import-window")
        check(counts == (len(IMPORTED), 2, 2), f"the import counted {counts}")
        counts = ui.generateNumbers(d, 1, 30, prefix="A", exclude="4", width=3,
                                    screenshot="number-generator")
        check(counts == (len(GENERATED), 0, 30 - len(GENERATED)), f"the generator counted {counts}")
        d.screenshot("participant-list")
        shown = d.gridColumnTexts(d.grid(ui.NAME_LIST), "抽奖显示内容(不能重复)")
        check(shown == NAMES, f"the participant list shows {shown}")
        ui.closeWindow(d, ui.NAME_LIST)
        stored = [r[0] for r in d.sql("select Title from tb_Name order by id")]
        check(stored == NAMES, f"tb_Name holds {stored}, expected {NAMES}")
        check(d.sqlValue("select count(*) from tb_Name where PrizeID is not null") == "0",
              "new participants already carry a prize")

    def winners(self, prize):
        return [r[0] for r in self.d.sql(
            f"select Title from tb_Name where PrizeID = {self.prize_ids[prize['title']]}")]

    def hadNum(self, prize):
        return int(self.d.sqlValue(
            f"select HadNum from vb_Prize_HadNum where id = {self.prize_ids[prize['title']]}"))

    def selectPrize(self, prize, round_count, current_round, total_rounds, had):
        """Space in Idle (or after a stop): the status line announces the next round."""
        if ui.ROUND_SHOWN in (ui.statusLine(self.d) or ""):
            ui.pressSpace(self.d)  # the last round's winners leave; the next round comes on
        ui.waitForStatus(self.d, ui.readyStatus(prize["title"], round_count, current_round,
                                                total_rounds, had, prize["all"]))

    def drawRound(self, prize, round_count, screenshot=None):
        """Space, Space: one round; the names left on the screen are recorded for the prize."""
        d = self.d
        before = set(self.winners(prize))
        ui.startRound(d, round_count)
        status = ui.statusLine(d)
        check(status is not None and status.startswith(("正在抽取 " + prize["title"],
                                                         "正在补抽 " + prize["title"])),
              f"the status line reads '{status}' while rolling")
        caption = f"奖项：{prize['title']}\n奖品：{prize['item']}"
        d.waitForLabel(ui.MAIN, caption)
        if screenshot:
            d.screenshot(screenshot + "-rolling")
        on_screen = ui.stopRound(d, round_count)
        if screenshot:
            d.screenshot(screenshot + "-stopped")
        recorded = set(self.winners(prize)) - before
        check(recorded == set(on_screen),
              f"recorded {sorted(recorded)} for {prize['title']}, the screen showed {sorted(on_screen)}")
        check(len(on_screen) == len(set(on_screen)), f"a name shown twice in one round: {on_screen}")
        return on_screen

    def allWinners(self):
        return [r[0] for r in self.d.sql("select Title from tb_Name where PrizeID is not null")]

    def answerAllDrawn(self):
        d = self.d
        # The last winners stay up without a question over them; the status
        # line says that Space shows the results.
        status = ui.statusLine(d) or ""
        check("全部奖项已抽取完毕，请按空格键显示抽奖结果" in status, f"status line after the last stop: {status!r}")
        check(d.findWindow(ui.CONFIRM) is None, "a question came up over the last winners")
        d.screenshot("all-drawn-status")
        ui.pressSpace(d)
        d.window(ui.CONFIRM)
        d.screenshot("all-drawn-question")
        d.answerMessage(ui.CONFIRM, ui.ALL_DRAWN_QUESTION, "是")

    def checkResultsView(self, screenshot):
        d = self.d
        expected = ["Quorva抽奖软件", "抽奖结果", ui.SEPARATOR]
        for prize in (FIRST_PRIZE, THIRD_PRIZE):
            expected += [f"{prize['title']}（{prize['all']}名）", f"（奖品：{prize['item']}）"]
            expected += self.winners(prize)
        def results():
            lines = ui.textLines(self.centre.name)
            return lines if lines[:2] == expected[:2] else None

        lines = waitFor("the results text", results)
        check(lines == expected, f"the results read {lines}, expected {expected}")
        # The titles and the status line make way for the results.
        shown = d.labelTexts(ui.MAIN)
        check("抽奖仪式" not in shown and ui.statusLine(d) is None,
              f"titles or status line still shown with the results: {shown}")
        y0 = self.centre.extents()[1]
        waitFor("the results to scroll up", lambda: self.centre.extents()[1] < y0)
        d.screenshot(screenshot)

    def restartDraw(self):
        d = self.d
        d.openMenu("重新开始抽奖")
        d.window(ui.CONFIRM)
        d.screenshot("restart-question")
        d.answerMessage(ui.CONFIRM, ui.RESTART_QUESTION, "是")
        d.window(ui.DONE)
        d.screenshot("restart-done")
        d.answerMessage(ui.DONE, ui.RESTART_DONE, "确定")
        check(d.sqlValue("select count(*) from tb_Name where PrizeID is not null") == "0",
              "winners left after the restart")
        check(d.sqlValue("select count(*) from tb_Name") == str(len(NAMES)),
              "the restart removed participants")
        self.selectPrize(THIRD_PRIZE, 20, 1, 1, 0)
        d.waitForLabel(ui.MAIN, ui.READY_PROMPT)

    def voidAndRedraw(self, prize, absent, had):
        """作废重抽 for a winner who is not in the room; the place is drawn again
        in a round of its own, from everybody but the voided person."""
        d = self.d
        prize_id = self.prize_ids[prize["title"]]
        before = set(self.winners(prize))
        ui.openNameList(d)
        ui.voidAndRedraw(d, absent)
        d.screenshot("after-void")
        ui.closeWindow(d, ui.NAME_LIST)
        quoted = absent.replace("'", "''")
        row = d.sql(f"select ifnull(PrizeID, 'NULL'), VoidPrizeID from tb_Name where Title = '{quoted}'")
        check(row == [["NULL", prize_id]], f"{absent} after the void: {row}")
        check(set(self.winners(prize)) == before - {absent}, "the void changed other winners")
        # The draw screen selected the prize with the free place at once, as a
        # replacement round of its own.
        ui.waitForStatus(d, f"准备补抽 {prize['title']} 1 名（作废后补抽，已抽{had - 1}名 / 共 {prize['all']}名）")
        redrawn = self.drawRound(prize, 1, screenshot="redraw")
        added = set(self.winners(prize)) - (before - {absent})
        check(len(added) == 1 and added == set(redrawn) and absent not in added,
              f"the redraw recorded {sorted(added)} (voided {absent})")
        check(self.hadNum(prize) == had, f"{prize['title']} has {self.hadNum(prize)} winners")
        return redrawn[0]

    def checkDrawLog(self, wins, absent, redrawn):
        """导出抽奖记录 lists every win in order, the void, and the restart."""
        d = self.d
        path = os.path.join(d.artifacts_dir, "drawlog.txt")
        if os.path.exists(path):
            os.remove(path)
        ui.exportDrawLog(d, path)
        rows = ui.readExport(path)
        check(rows[0] == ["序号", "时间", "操作", "奖项id", "奖项", "轮次", "抽奖显示内容", "补抽替换"],
              f"the draw log's header is {rows[0]}")
        body = rows[1:]
        check([r[0] for r in body] == [str(i + 1) for i in range(len(body))], "rows misnumbered")
        events = [r[2] for r in body]
        check(events.count("中奖") == wins, f"the draw log lists {events.count('中奖')} wins, expected {wins}")
        voids = [r for r in body if r[2] == "作废"]
        third = self.prize_ids[THIRD_PRIZE["title"]]
        check(len(voids) == 1 and voids[0][3:8] == [third, THIRD_PRIZE["title"], "1", absent, ""],
              f"the draw log's voids: {voids}")
        check(events.count("重新开始抽奖") == 1, f"the draw log's events: {sorted(set(events))}")
        # Oldest first: the restart, the wins after it, the void, then the redraw.
        at_void = body.index(voids[0])
        check(body[at_void + 1][2:] == ["补抽", third, THIRD_PRIZE["title"], "", redrawn, absent],
              f"after the void the log lists {body[at_void + 1:]}")
        check(body[at_void - 21][2] == "重新开始抽奖", "the log is not in the order of events")
        logged = [r[0] for r in d.sql("select Title from tb_DrawLog where Event = '中奖' order by id")]
        check(logged == [r[6] for r in body if r[2] == "中奖"], "the export differs from tb_DrawLog")

    def verifiableDraw(self):
        """公证抽奖: the commitment shown, the audience's number locked in, one
        round drawn from it, the proof published and checked by quorva-verify."""
        d = self.d
        d.openMenu("公证抽奖…")
        d.window(ui.COMMITMENT)
        d.screenshot("commitment")
        d.setField(ui.COMMITMENT, "现场随机数", "4 8 1 5")
        d.clickButton(ui.COMMITMENT, "确认并锁定")
        d.waitWindowGone(ui.COMMITMENT)
        check(d.sqlValue("select Entropy from tb_VerifyCommit") == "4 8 1 5",
              "the audience's number was not kept")
        waitFor("the status line with the draw number",
                lambda: (ui.statusLine(d) or "").endswith(" · 第 1 次抽取"))
        drawn = self.drawRound(THIRD_PRIZE, 20, screenshot="verifiable")
        path = os.path.join(d.artifacts_dir, "proof.json")
        if os.path.exists(path):
            os.remove(path)
        told = ui.publishProof(d, path)
        digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
        check(digest in told, f"the program told '{told}', the file's SHA-256 is {digest}")
        check(d.sqlValue("select count(*) from tb_VerifyCommit") == "0", "the commitment stayed open")
        verified = subprocess.run([VERIFIER, path], capture_output=True, text=True, timeout=60)
        open(os.path.join(d.artifacts_dir, "quorva-verify.txt"), "w").write(verified.stdout)
        check(verified.returncode == 0, f"quorva-verify refused the proof:\n{verified.stdout}")
        for name in drawn:
            check(name in verified.stdout, f"the verifier's lines do not name {name}")

    def departmentPrize(self):
        """Names with department and tickets read from a file through the column
        chooser, then a prize only 市场部 may win, drawn."""
        d = self.d
        path = os.path.join(d.artifacts_dir, "department-list.csv")
        text = "姓名,部门,抽奖券数\r\n" + "".join(f"{n},{g},{t}\r\n" for n, g, t in DEPARTMENT_ROWS)
        with open(path, "wb") as f:
            f.write(text.encode("gb18030"))
        ui.openNameList(d)
        summary = ui.importFile(d, path, compose_with="B 列（部门）", screenshot="column-chooser")
        check(summary.startswith(f"将导入 {len(DEPARTMENT_ROWS)} 人。"), f"the chooser said '{summary}'")
        ui.closeWindow(d, ui.NAME_LIST)
        stored = d.sql("select Title, GroupName, coalesce(Tickets, 1) from tb_Name "
                       "where GroupName is not null order by id")
        expected = [[f"{n}（{g}）", g, t] for n, g, t in DEPARTMENT_ROWS]
        check(stored == expected, f"tb_Name holds {stored}, expected {expected}")

        prize = DEPARTMENT_PRIZE
        ui.openPrizeList(d)
        ui.addPrize(d, prize["title"], prize["all"], prize["per"], prize["item"],
                    groups=["市场部"], screenshot="prize-editor-groups")
        shown = d.gridColumnTexts(d.grid(ui.PRIZE_LIST), "参与部门")[-1]
        check(shown == "仅限：市场部", f"the prize list shows the limit as '{shown}'")
        ui.closeWindow(d, ui.PRIZE_LIST)
        row = d.sql(f"select id, Groups from tb_Prize where Title = '{prize['title']}'")
        check(len(row) == 1 and row[0][1] == "市场部", f"tb_Prize holds {row}")
        self.prize_ids[prize["title"]] = row[0][0]

        # Small prizes first: the new prize, the last in the list, comes next,
        # with its limit on the status line.
        if ui.ROUND_SHOWN in (ui.statusLine(d) or ""):
            ui.pressSpace(d)
        ui.waitForStatus(d, ui.readyStatus(prize["title"], 2, 1, 1, 0, 2) + " 仅限：市场部")
        won = self.drawRound(prize, 2, screenshot="department-prize")
        groups = dict((r[0], r[1]) for r in d.sql("select Title, GroupName from tb_Name"))
        check(all(groups[w] == "市场部" for w in won), f"{won} won a prize only 市场部 may win")

    def closeProgram(self):
        d = self.d
        d.openMenu("退出程序")
        code = d.waitForExit()
        check(code == 0, f"the program ended with exit code {code}")

    def checkWinnersList(self):
        """The participant list's winners view agrees with the database."""
        d = self.d
        ui.openNameList(d)
        ui.showWinnersInList(d)
        total = len(self.allWinners())
        waitFor(f"the winners view with {total} rows", lambda: ui.nameCount(d) == total)
        grid = d.grid(ui.NAME_LIST)
        names = d.gridColumnTexts(grid, "抽奖显示内容(不能重复)")
        prizes = d.gridColumnTexts(grid, "中奖奖项")
        expected = {w: FIRST_PRIZE["title"] for w in self.winners(FIRST_PRIZE)}
        expected.update({w: THIRD_PRIZE["title"] for w in self.winners(THIRD_PRIZE)})
        check(dict(zip(names, prizes)) == expected, f"the winners view shows {list(zip(names, prizes))}")
        d.screenshot("winners-list")
        ui.closeWindow(d, ui.NAME_LIST)

    def checkPrizeCounts(self):
        """刷新 in the prize list shows how many winners each prize has."""
        d = self.d
        ui.openPrizeList(d)
        d.clickButton(ui.PRIZE_LIST, "刷新")
        d.waitForLabel(ui.PRIZE_LIST, "刷新成功！")
        grid = d.grid(ui.PRIZE_LIST)
        counts = d.gridColumnTexts(grid, "已抽取")
        check(counts == [str(FIRST_PRIZE["all"]), str(THIRD_PRIZE["all"])],
              f"the prize list shows {counts} winners")
        ui.closeWindow(d, ui.PRIZE_LIST)


def run(d):
    s = Scenario(d)

    # A new program folder: the database is created with its schema.
    s.startProgram()
    d.screenshot("idle")
    s.checkFreshDatabase()

    s.enterPrizes()
    s.enterNames()

    # The whole draw, small prizes first: the third prize in one round of 20,
    # then the first prize in two rounds of one; the question answered Yes.
    ui.pressSpace(d)
    s.selectPrize(THIRD_PRIZE, 20, 1, 1, 0)
    d.screenshot("ready")
    third = s.drawRound(THIRD_PRIZE, 20, screenshot="round-of-20")
    s.selectPrize(FIRST_PRIZE, 1, 1, 2, 0)
    first = s.drawRound(FIRST_PRIZE, 1, screenshot="first-prize")
    s.selectPrize(FIRST_PRIZE, 1, 2, 2, 1)
    first += s.drawRound(FIRST_PRIZE, 1)
    check(not set(first) & set(third), f"{set(first) & set(third)} won twice")
    s.answerAllDrawn()
    s.checkResultsView("results")
    s.checkPrizeCounts()
    s.checkWinnersList()

    # 重新开始抽奖: every winner cleared, the draw starts over with the third prize.
    s.restartDraw()
    d.screenshot("after-restart")
    kept_third = s.drawRound(THIRD_PRIZE, 20)
    s.selectPrize(FIRST_PRIZE, 1, 1, 2, 0)

    # 作废重抽: a third-prize winner is absent. Voided in the winners view, the
    # place comes up at once (the third prize is first in this order) and the
    # next Space, Space draws one new winner; 导出抽奖记录 shows what happened.
    absent = kept_third[0]
    redrawn = s.voidAndRedraw(THIRD_PRIZE, absent, THIRD_PRIZE["all"])
    kept_third = [w for w in kept_third if w != absent] + [redrawn]
    s.checkDrawLog(20 + 2 + 20, absent, redrawn)
    s.selectPrize(FIRST_PRIZE, 1, 1, 2, 0)
    kept_first = s.drawRound(FIRST_PRIZE, 1)
    s.selectPrize(FIRST_PRIZE, 1, 2, 2, 1)

    # Closed half way through the first prize and started again: the draw goes
    # on where the data file left it, with that prize's second round.
    s.closeProgram()
    check(s.winners(FIRST_PRIZE) == kept_first,
          f"after closing, {FIRST_PRIZE['title']} has {s.winners(FIRST_PRIZE)}, expected {kept_first}")
    check(sorted(s.winners(THIRD_PRIZE)) == sorted(kept_third),
          f"after closing, {THIRD_PRIZE['title']} has {s.winners(THIRD_PRIZE)}")
    s.startProgram()
    d.screenshot("restarted-idle")
    ui.pressSpace(d)
    s.selectPrize(FIRST_PRIZE, 1, 2, 2, 1)
    d.screenshot("resumed")
    second = s.drawRound(FIRST_PRIZE, 1)
    check(sorted(s.winners(FIRST_PRIZE)) == sorted(kept_first + second),
          f"{FIRST_PRIZE['title']} has {s.winners(FIRST_PRIZE)}, expected {kept_first + second}")
    check(sorted(s.winners(THIRD_PRIZE)) == sorted(kept_third), "the third prize's winners changed")
    s.answerAllDrawn()
    s.checkResultsView("results-after-restart")
    check(s.hadNum(FIRST_PRIZE) == 2 and s.hadNum(THIRD_PRIZE) == 20, "vb_Prize_HadNum disagrees")

    # 公证抽奖 on a cleared draw: the published proof passes the verifier.
    s.restartDraw()
    s.verifiableDraw()

    # Departments and tickets from a file; a prize limited to one department.
    s.departmentPrize()
    s.closeProgram()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--program-dir", required=True)
    args = parser.parse_args()
    global VERIFIER
    VERIFIER = os.path.join(os.path.dirname(os.path.realpath(args.binary)), "quorva-verify")
    # A stop from outside (the runner's clean-up, a time-out) still ends the program.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGINT, lambda *_: sys.exit(130))
    keepLog(os.path.join(args.artifacts, "driver-log.txt"))

    copyProgram(args.binary, args.data, args.program_dir)
    d = Driver(args.program_dir, args.artifacts)
    started = time.monotonic()
    try:
        run(d)
    except (Exception, SystemExit) as error:
        if isinstance(error, SystemExit) and error.code in (0, None):
            raise
        traceback.print_exc()
        try:
            if d.programRunning():
                d.screenshot("FAILED")
        except Exception:
            pass
        print(f"e2e: FAILED after {time.monotonic() - started:.1f} s; artefacts in {args.artifacts}")
        return 1
    finally:
        d.stopProgram()
    print(f"e2e: passed in {time.monotonic() - started:.1f} s; artefacts in {args.artifacts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
