"""What a user does in each window of the program, built on the driver's steps.

Each function drives one task through the real windows (captions and button
texts as the program shows them) and waits until the window shows the result.
The checks of what ended up in the database stay with the scenario.
"""

import os
import time

import pyatspi

from quorva_driver import DriverError, log, waitFor

MAIN = "Quorva抽奖软件 V20160406"
PRIZE_LIST = "设置奖项"
PRIZE_EDITOR = "编辑奖项"
NAME_LIST = "设置名单"
NAME_IMPORT = "导入名单"
NAME_COLUMNS = "按列导入名单"
NUMBER_GENERATOR = "自动生成号码"
CONFIRM = "确认"
DONE = "完成"
ERROR = "错误"
COMMITMENT = "抽奖承诺"

READY_PROMPT = "请按空格键开始抽奖"
# The end of the status line while a round's winners are up.
ROUND_SHOWN = "请按空格键继续"
ALL_DRAWN_QUESTION = "已经抽奖完毕，是否显示所有抽奖结果？"
RESTART_QUESTION = "执行此操作将清除所有中奖记录，且不能恢复！是否继续执行？"
RESTART_DONE = "已经清空全部中奖记录，请重新抽奖！"
SEPARATOR = "\u00a8" * 26
PICKS = "抽奖名单"  # accessible description of the labels that show a round's names


def closeWindow(d, title):
    """Esc closes every secondary window (it is only hidden)."""
    d.focusWindow(title)
    d.pressKey("Escape")
    d.waitWindowGone(title)


# Draw screen ---------------------------------------------------------------


def focusDrawScreen(d):
    """Clicks the background of the draw screen so that it takes the keys."""
    x, y, w, h = d.window(MAIN).extents()
    # The left part, a third down, shows only the background picture (a double
    # click there would switch to full screen, a single one only activates).
    d.clickAt(x + w // 8, y + h // 3)


def statusLine(d):
    """The status line while a prize is selected ("准备抽取 …" or "正在抽取 …"),
    or once every prize is drawn."""
    for text in d.labelTexts(MAIN):
        if (text.startswith(("准备抽取 ", "正在抽取 ", "准备补抽 ", "正在补抽 "))
                or "全部奖项已抽取完毕" in text or ROUND_SHOWN in text):
            return text
    return None


def waitForStatus(d, expected):
    try:
        waitFor(f"the status line '{expected}'", lambda: statusLine(d) == expected)
    except DriverError:
        raise DriverError(f"the status line reads '{statusLine(d)}', expected '{expected}'") from None


def readyStatus(title, round_count, current_round, total_rounds, had, all_num):
    return (f"准备抽取 {title}，本轮抽取 {round_count} 名（第{current_round}轮 / 总{total_rounds}轮，"
            f"已抽{had}名 / 共 {all_num}名）")


def pressSpace(d):
    focusDrawScreen(d)
    d.pressKey("space")


def textLines(text):
    return [line for line in text.replace("\r", "\n").split("\n") if line != ""]


def shownNames(d):
    """The names in the middle of the draw screen, in pick order.

    A round that does not fit one column stands in several labels side by
    side: the centre text and the columns beside it, all described as PICKS.
    """
    labels = [c for c in d.controls(MAIN, "label") if c.acc.description == PICKS]
    labels.sort(key=lambda c: c.extents()[0])
    return [line for c in labels for line in textLines(c.name)]


def startRound(d, expected_count):
    """Space in Ready: the names roll; waits until sets of names change on the screen."""
    before = shownNames(d)
    pressSpace(d)

    def rolling():
        names = shownNames(d)
        return names if names != before and len(names) == expected_count else None

    first = waitFor(f"{expected_count} rolling names", rolling)
    # A second, different set proves the names are rolling, not shown once.
    waitFor("the names to roll on", lambda: shownNames(d) != first)


def stopRound(d, expected_count):
    """Space while rolling; returns the names left on the screen: the winners.

    Returns once the program has recorded them: the status line announces the
    next round, or that every prize is drawn. (The data file is read only
    while the program is idle: a read at the moment it records winners would
    make that write wait.)
    """
    pressSpace(d)

    def settled():
        status = statusLine(d) or ""
        return (ROUND_SHOWN in status or "全部奖项已抽取完毕" in status
                or d.findWindow(CONFIRM) is not None)

    waitFor("the round to be recorded", settled)
    lines = waitFor("the names to stand still", lambda: _still(d))
    if len(lines) != expected_count:
        raise DriverError(f"{len(lines)} names stayed on the screen, expected {expected_count}")
    return lines


def _still(d):
    first = shownNames(d)
    # Longer than the settle after a stop (the names slow down and land for
    # about a second) and than three ticks of the rolling timer.
    time.sleep(1.3)
    return first if first and shownNames(d) == first else None


def answerFileDialog(d, opens, path):
    """`opens()` brings up a file dialog (save or open); the dialog gets the full
    path. The dialog opens with its name field focused; the path is typed over
    the proposed name and Enter takes it."""
    before = set(d.windowTitles())
    opens()
    title = waitFor("the file dialog",
                    lambda: next((t for t in d.windowTitles() if t not in before), None))
    d.window(title)
    time.sleep(0.3)  # the name field takes the focus once the dialog is up
    d.pressKey("ctrl+a")
    d.typeText(path)
    d.pressKey("Return")
    d.waitWindowGone(title)


def saveThroughMenu(d, item_text, path):
    """A menu item of the draw screen that opens a save dialog, given the full path."""
    answerFileDialog(d, lambda: d.openMenu(item_text), path)


def exportDrawLog(d, path):
    """导出抽奖记录 in the draw screen's menu; returns once the file is there."""
    saveThroughMenu(d, "导出抽奖记录", path)
    waitFor(f"{path} written", lambda: os.path.isfile(path) and os.path.getsize(path) > 0)


def publishProof(d, path):
    """公布抽奖证明… in the draw screen's menu; the save dialog gets the full path.
    Returns the text of the message that follows (the card and the file's SHA-256)."""
    saveThroughMenu(d, "公布抽奖证明…", path)
    d.window(DONE)
    text = next((t for t in d.labelTexts(DONE) if "SHA-256" in t), "")
    d.clickButton(DONE, "确定")
    d.waitWindowGone(DONE)
    return text


def readExport(path):
    """The rows of an exported list (a TAB after every field, CR LF after every line)."""
    raw = open(path, "rb").read()
    for codec in ("utf-8", "gb18030"):
        try:
            text = raw.decode(codec)
            break
        except UnicodeDecodeError:
            continue
    else:
        raise DriverError(f"{path} is neither UTF-8 nor GB18030")
    lines = text.split("\r\n")
    if lines[-1] != "":
        raise DriverError(f"{path} does not end with CR LF")
    return [line.split("\t")[:-1] for line in lines[:-1]]


# Prize list and prize editor -----------------------------------------------


def openPrizeList(d):
    d.openMenu("第一步：设置奖项")
    d.window(PRIZE_LIST)


def setDrawOrder(d, entry_text):
    """Chooses the draw order (also when already shown: only a choice stores it)."""
    d.chooseComboItem(d.controls(PRIZE_LIST, "combo box")[0], entry_text)


def tickGroups(d, caption, groups):
    """Ticks groups in one of the prize editor's lists of departments: a click
    makes an entry current, Space ticks it."""
    lst = d.fieldBeside(PRIZE_EDITOR, caption, roles=("list", "list box", "table"))
    lx, ly, lw, lh = lst.extents()
    for group in groups:
        def entry():
            for c in d.controls(PRIZE_EDITOR, "list item", group) + d.controls(
                    PRIZE_EDITOR, "table cell", group):
                x, y, w, h = c.extents()
                if lx <= x + w // 2 <= lx + lw and ly <= y + h // 2 <= ly + lh:
                    return c
            return None

        item = waitFor(f"'{group}' in the list '{caption}'", entry)
        log(f"tick '{group}' in '{caption}'")
        d.click(item)
        d.pressKey("space")
        waitFor(f"'{group}' ticked",
                lambda: item.acc.getState().contains(pyatspi.STATE_CHECKED))


def addPrize(d, title, all_num, per_num, prize_title="", picture=None, screenshot=None,
             groups=()):
    """增加 in the prize list, the editor filled in and saved with its 增加 button;
    `groups` are ticked under "参与部门:"."""
    grid = d.grid(PRIZE_LIST)
    rows_before = d.gridRowCount(grid)
    d.clickButton(PRIZE_LIST, "增加")
    d.window(PRIZE_EDITOR)
    d.control(PRIZE_EDITOR, "push button", "增加")  # the editor is in add mode
    d.setField(PRIZE_EDITOR, "奖项名称:", title)
    d.setField(PRIZE_EDITOR, "中奖名额:", str(all_num))
    d.setField(PRIZE_EDITOR, "每次抽取:", str(per_num))
    if prize_title:
        d.setField(PRIZE_EDITOR, "奖品名称:", prize_title)
    if picture:
        d.chooseComboItem(d.fieldBeside(PRIZE_EDITOR, "奖品图片:", roles=("combo box",)), picture)
    if groups:
        tickGroups(d, "参与部门:", groups)
    explanation = roundExplanation(all_num, per_num)
    waitFor(f"the explanation '{explanation}'",
            lambda: d.labelBeside(PRIZE_EDITOR, "抽奖说明:") == explanation)
    if screenshot:
        d.screenshot(screenshot)
    d.clickButton(PRIZE_EDITOR, "增加")
    d.waitWindowGone(PRIZE_EDITOR)
    waitFor(f"prize '{title}' in the prize list",
            lambda: d.gridRowCount(grid) == rows_before + 1
            and d.gridColumnTexts(grid, "奖项名称")[-1] == title)


def roundExplanation(all_num, per_num):
    rounds = -(-all_num // per_num)
    rest = all_num % per_num
    if rest == 0:
        return f"该奖项分成 {rounds} 次抽取：每次抽取 {per_num} 名！"
    return (f"该奖项分成 {rounds} 次抽取：前 {rounds - 1} 次每次抽取 {per_num} 个名额，"
            f"最后一次抽取 {rest} 个名额！")


# Participant list ----------------------------------------------------------


def openNameList(d):
    d.openMenu("第二步：设置名单")
    d.window(NAME_LIST)
    waitFor("the participant list to load", lambda: d.groupTitle(NAME_LIST, "已录入名单 - 共 "))


def nameCount(d):
    title = d.groupTitle(NAME_LIST, "已录入名单 - 共 ")
    if title is None:
        return None
    return int(title[len("已录入名单 - 共 "):].split(" ")[0])


def addNamesInList(d, names, pasted=()):
    """新增 adds an empty row; a click on its text cell edits it in place; Enter stores it.

    Names in `pasted` are pasted from the clipboard instead of typed.
    """
    grid = d.grid(NAME_LIST)
    for name in names:
        count = nameCount(d)
        d.clickButton(NAME_LIST, "新增")
        waitFor("the new empty row", lambda: d.gridRowCount(grid) == count + 1)
        cell = d.gridCell(grid, count, "抽奖显示内容(不能重复)")
        d.click(cell)
        typeIntoCell(d, name, paste=name in pasted)
        waitFor(f"'{name}' stored ({count + 1} entries)", lambda: nameCount(d) == count + 1)
        shown = d.gridColumnTexts(grid, "抽奖显示内容(不能重复)")[-1]
        if shown != name:
            # Key events of characters outside the keyboard map can get lost:
            # the cell is edited again, as a user would correct a typo.
            log(f"the list shows '{shown}' instead of '{name}': correcting it")
            d.click(d.gridCell(grid, count, "抽奖显示内容(不能重复)"))
            typeIntoCell(d, name)
            waitFor(f"'{name}' in the list",
                    lambda: d.gridColumnTexts(grid, "抽奖显示内容(不能重复)")[-1] == name)


def typeIntoCell(d, text, paste=False):
    time.sleep(0.15)  # the in-place editor opens on the click's release
    d.pressKey("ctrl+a")
    if paste:
        d.pasteText(text)
    else:
        d.typeText(text)
    d.pressKey("Return")


def showWinnersInList(d):
    d.clickButton(NAME_LIST, "中奖名单")


def _runAndCount(d, window_title, button, captions, total, screenshot):
    """Presses a bulk run's button; waits until it has counted `total` items and
    the participant list shows what it stored.

    Returns the counters in the order of `captions`, the stored count first.
    """
    before = nameCount(d)
    d.clickButton(window_title, button)

    def done():
        values = tuple(int(d.labelBeside(window_title, c)) for c in captions)
        if sum(values) == total and nameCount(d) == before + values[0]:
            return values
        return None

    counts = waitFor(f"'{window_title}' to count {total} items", done, timeout=60)
    if screenshot:
        d.screenshot(screenshot)
    return counts


def importNames(d, lines, screenshot=None):
    """导入名单 in the participant list: the lines pasted into the import window and imported.

    Returns the three counters (stored, duplicates, empty lines); the window is closed afterwards.
    """
    d.clickButton(NAME_LIST, "导入名单")
    d.window(NAME_IMPORT)
    d.clickButton(NAME_IMPORT, "清空左侧名单")
    waitFor("an empty text area", lambda: d.labelBeside(NAME_IMPORT, "当前总行数:") == "0")
    d.click(d.controls(NAME_IMPORT, "text")[0])
    d.pasteText("\n".join(lines) + "\n")  # a final line break adds no line
    waitFor(f"{len(lines)} lines in the text area",
            lambda: d.labelBeside(NAME_IMPORT, "当前总行数:") == str(len(lines)))
    counts = _runAndCount(d, NAME_IMPORT, "导入左侧名单",
                          ("成功导入记录:", "排除重复记录:", "排除空行记录:"), len(lines),
                          screenshot)
    closeWindow(d, NAME_IMPORT)
    return counts


def importFile(d, path, compose_with=None, screenshot=None):
    """导入名单, 从文件读取… with the file chosen in the open dialog, then 导入左侧名单:
    the column chooser comes up with the columns recognised by the header row;
    `compose_with` is chosen under "显示为名字（…）：". Returns the chooser's
    summary ("将导入 N 人。…") once the list shows the N new entries; the import
    window is closed afterwards."""
    before = nameCount(d)
    d.clickButton(NAME_LIST, "导入名单")
    d.window(NAME_IMPORT)
    d.clickButton(NAME_IMPORT, "清空左侧名单")
    waitFor("an empty text area", lambda: d.labelBeside(NAME_IMPORT, "当前总行数:") == "0")
    answerFileDialog(d, lambda: d.clickButton(NAME_IMPORT, "从文件读取…"), path)
    lines = len(open(path, "rb").read().splitlines())
    waitFor(f"the file's {lines} lines in the text area",
            lambda: d.labelBeside(NAME_IMPORT, "当前总行数:") == str(lines))
    d.clickButton(NAME_IMPORT, "导入左侧名单")
    d.window(NAME_COLUMNS)
    if compose_with:
        d.chooseComboItem(d.fieldBeside(NAME_COLUMNS, "显示为名字（…）：", roles=("combo box",)),
                          compose_with)
    summary = waitFor("the chooser's summary",
                      lambda: next((t for t in d.labelTexts(NAME_COLUMNS) if t.startswith("将导入 ")),
                                   None))
    if screenshot:
        d.screenshot(screenshot)
    d.clickButton(NAME_COLUMNS, "导入")
    d.waitWindowGone(NAME_COLUMNS)
    count = int(summary[len("将导入 "):].split(" ")[0])
    waitFor(f"{count} new entries in the list", lambda: nameCount(d) == before + count, timeout=60)
    closeWindow(d, NAME_IMPORT)
    return summary


def generateNumbers(d, start, end, prefix="", suffix="", exclude="4", width=3, screenshot=None):
    """生成号码 in the participant list: the number generator filled in and saved.

    An empty `exclude` unticks "排除包含的数字:". Returns the three counters
    (stored, duplicates, excluded); the dialog is closed afterwards.
    """
    d.clickButton(NAME_LIST, "生成号码")
    d.window(NUMBER_GENERATOR)
    d.setField(NUMBER_GENERATOR, "起始数字:", str(start))
    d.setField(NUMBER_GENERATOR, "结束数字:", str(end))
    d.setField(NUMBER_GENERATOR, "前缀(可选):", prefix)
    d.setField(NUMBER_GENERATOR, "后缀(可选):", suffix)
    d.setField(NUMBER_GENERATOR, "固定位数(不足补0):", str(width))
    d.checkBox(NUMBER_GENERATOR, "排除包含的数字:", bool(exclude))
    if exclude:
        d.setField(NUMBER_GENERATOR, "排除包含的数字:", exclude)
    counts = _runAndCount(d, NUMBER_GENERATOR, "保存", ("已保存:", "已重复:", "已排除:"),
                          max(0, end - start + 1), screenshot)
    d.clickButton(NUMBER_GENERATOR, "取消")
    d.waitWindowGone(NUMBER_GENERATOR)
    return counts


def voidAndRedraw(d, winner):
    """作废重抽: voids one winner in the participant list's winners view.

    The question names the winner; it is answered Yes. The winners view is
    shown again afterwards, so the caller can check the winner is gone from it.
    """
    showWinnersInList(d)
    grid = d.grid(NAME_LIST)
    waitFor(f"'{winner}' in the winners view",
            lambda: winner in d.gridColumnTexts(grid, "抽奖显示内容(不能重复)"))
    row = d.gridColumnTexts(grid, "抽奖显示内容(不能重复)").index(winner)
    d.click(d.gridCell(grid, row, "序号"))  # the number cell never opens an editor
    d.clickButton(NAME_LIST, "作废重抽")
    d.window(CONFIRM)
    question = [t for t in d.labelTexts(CONFIRM) if winner in t]
    if not question:
        raise DriverError(f"the question does not name '{winner}': {d.labelTexts(CONFIRM)}")
    d.clickButton(CONFIRM, "是")
    d.waitWindowGone(CONFIRM)
    showWinnersInList(d)
    waitFor(f"'{winner}' gone from the winners view",
            lambda: winner not in d.gridColumnTexts(grid, "抽奖显示内容(不能重复)"))
