<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutBox</name>
    <message>
        <source>About the KV3 bench tool</source>
        <translation>关于 KV3 测试工具</translation>
    </message>
    <message>
        <source>KV3 bench tool
Version %1</source>
        <translation>KV3 测试工具
版本 %1</translation>
    </message>
    <message>
        <source>Build: %1

Licence: GNU General Public License, version 3 or later (%2). This program comes with ABSOLUTELY NO WARRANTY; you may redistribute it under the terms of that licence, whose text comes with it.</source>
        <translation>构建：%1

许可证：GNU 通用公共许可证第 3 版或更新版本（%2）。本程序不提供任何担保；您可以按该许可证的条款再分发本程序，许可证全文随程序提供。</translation>
    </message>
</context>
<context>
    <name>RecordedMeasurement</name>
    <message>
        <source>card</source>
        <translation>卡数据</translation>
    </message>
    <message>
        <source>number</source>
        <translation>卡号</translation>
    </message>
    <message>
        <source>track1</source>
        <translation>磁轨1</translation>
    </message>
    <message>
        <source>track2</source>
        <translation>磁轨2</translation>
    </message>
    <message>
        <source>track3</source>
        <translation>磁轨3</translation>
    </message>
    <message>
        <source>key</source>
        <translation>钥匙</translation>
    </message>
    <message>
        <source>requests</source>
        <translation>请求数</translation>
    </message>
    <message>
        <source>replies</source>
        <translation>应答数</translation>
    </message>
    <message>
        <source>reply</source>
        <translation>应答时间</translation>
    </message>
    <message>
        <source>drawer</source>
        <translation>钱箱号</translation>
    </message>
    <message>
        <source>cut</source>
        <translation>切纸</translation>
    </message>
    <message>
        <source>picture</source>
        <translation>图片文件</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>terminal_port</source>
        <translation>终端端口</translation>
    </message>
    <message>
        <source>terminal_serial</source>
        <translation>终端序列号</translation>
    </message>
    <message>
        <source>terminal_node</source>
        <translation>终端设备节点</translation>
    </message>
</context>
<context>
    <name>RecordedText</name>
    <message>
        <source>RFID card: expected %1, read %2</source>
        <translation>RFID卡号：应为 %1，读到 %2</translation>
    </message>
    <message>
        <source>RFID card number: expected %1, read %2</source>
        <translation>RFID卡号（十进制）：应为 %1，读到 %2</translation>
    </message>
    <message>
        <source>track %1: expected &apos;%2&apos;, read &apos;%3&apos;</source>
        <translation>磁轨%1：应为“%2”，读到“%3”</translation>
    </message>
    <message>
        <source>track %1: read &apos;%2&apos;, which does not match &apos;%3&apos;</source>
        <translation>磁轨%1：读到“%2”，不符合“%3”</translation>
    </message>
    <message>
        <source>iButton key: expected %1..., read %2</source>
        <translation>IButton钥匙：应以 %1 开头，读到 %2</translation>
    </message>
    <message>
        <source>RFID reply after %1 ms, limit %2 ms</source>
        <translation>RFID应答用时 %1 ms，上限 %2 ms</translation>
    </message>
    <message>
        <source>stripe reply after %1 ms, limit %2 ms</source>
        <translation>磁卡应答用时 %1 ms，上限 %2 ms</translation>
    </message>
    <message>
        <source>iButton reply after %1 ms, limit %2 ms</source>
        <translation>IButton应答用时 %1 ms，上限 %2 ms</translation>
    </message>
    <message>
        <source>the profile file %1 cannot be read: %2</source>
        <translation>测试配置文件 %1 无法读取：%2</translation>
    </message>
    <message>
        <source>the profile file %1 is not a JSON object of profiles: %2</source>
        <translation>测试配置文件 %1 不是测试配置的 JSON 对象：%2</translation>
    </message>
    <message>
        <source>the profile file %1 has no profile %2</source>
        <translation>测试配置文件 %1 中没有测试配置 %2</translation>
    </message>
    <message>
        <source>profile %1 is chosen, but no profile file is set (station/profile_file)</source>
        <translation>已选择测试配置 %1，但未设置测试配置文件（station/profile_file）</translation>
    </message>
    <message>
        <source>profile %1: %2 is not a JSON object</source>
        <translation>测试配置 %1：%2 不是 JSON 对象</translation>
    </message>
    <message>
        <source>profile %1: %2 is not a setting of a profile</source>
        <translation>测试配置 %1：%2 不是测试配置的设置项</translation>
    </message>
    <message>
        <source>profile %1: %2 is not a text</source>
        <translation>测试配置 %1：%2 不是文本</translation>
    </message>
    <message>
        <source>profile %1: %2 and %3 both name one reading</source>
        <translation>测试配置 %1：%2 和 %3 指定的是同一读数，只能给出其一</translation>
    </message>
    <message>
        <source>profile %1: the RFID card %2 is not four bytes in hex</source>
        <translation>测试配置 %1：RFID卡号 %2 不是四个字节的十六进制数</translation>
    </message>
    <message>
        <source>profile %1: the RFID card number %2 is not a whole number from -2147483648 to 2147483647</source>
        <translation>测试配置 %1：RFID卡号 %2 不是 -2147483648 到 2147483647 之间的整数</translation>
    </message>
    <message>
        <source>profile %1: the text of track %2 holds &apos;%3&apos;, which track %2 cannot hold</source>
        <translation>测试配置 %1：磁轨%2 的文本含有“%3”，磁轨%2 无法容纳该字符</translation>
    </message>
    <message>
        <source>profile %1: the pattern of track %2 is not a regular expression: %3</source>
        <translation>测试配置 %1：磁轨%2 的模式不是有效的正则表达式：%3</translation>
    </message>
    <message>
        <source>profile %1: the iButton key %2 is not whole bytes in hex</source>
        <translation>测试配置 %1：IButton钥匙 %2 不是完整字节的十六进制数</translation>
    </message>
    <message>
        <source>the reader found no card</source>
        <translation>读卡器未发现卡</translation>
    </message>
    <message>
        <source>no card read</source>
        <translation>未读到卡</translation>
    </message>
    <message>
        <source>track %1 not read</source>
        <translation>磁轨 %1 未读出</translation>
    </message>
    <message>
        <source>no reply</source>
        <translation>无应答</translation>
    </message>
    <message>
        <source>stopped by the operator</source>
        <translation>操作员已停止</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>已中断</translation>
    </message>
    <message>
        <source>rfid</source>
        <translation>RFID</translation>
    </message>
    <message>
        <source>card</source>
        <translation>磁条卡</translation>
    </message>
    <message>
        <source>ibutton</source>
        <translation>iButton</translation>
    </message>
    <message>
        <source>display</source>
        <translation>客显</translation>
    </message>
    <message>
        <source>drawer</source>
        <translation>钱箱</translation>
    </message>
    <message>
        <source>cut</source>
        <translation>切纸</translation>
    </message>
    <message>
        <source>picture</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>自动测试</translation>
    </message>
    <message>
        <source>: </source>
        <translation>：</translation>
    </message>
    <message>
        <source>; </source>
        <translation>；</translation>
    </message>
    <message>
        <source>profile %1: the iButton key is empty, so every key would begin with it</source>
        <translation>测试配置 %1：IButton钥匙为空，任何钥匙都会以它开头</translation>
    </message>
    <message>
        <source>profile %1: the iButton key %2 is longer than the %3 bytes of a reply, so no key can match it</source>
        <translation>测试配置 %1：IButton钥匙 %2 比应答的 %3 个字节还长，任何钥匙都无法符合</translation>
    </message>
    <message>
        <source>profile %1: %2 is not a whole number of milliseconds, 1 or more</source>
        <translation>测试配置 %1：%2 不是 1 或更大的整数毫秒</translation>
    </message>
    <message>
        <source>profile %1: %2 is given twice</source>
        <translation>测试配置 %1：%2 给出了两次</translation>
    </message>
    <message>
        <source>the profile file %1 holds the profile %2 twice</source>
        <translation>测试配置文件 %1 中测试配置 %2 出现了两次</translation>
    </message>
    <message>
        <source>the profile file %1 names a profile %2, which holds an invisible or control character (%3)</source>
        <translation>测试配置文件 %1 中的测试配置名 %2 含有不可见字符或控制字符（%3）</translation>
    </message>
    <message>
        <source>the profile file %1 is larger than %2 bytes, too large for a profile file</source>
        <translation>测试配置文件 %1 大于 %2 字节，作为测试配置文件太大</translation>
    </message>
</context>
<context>
    <name>RecordsWindow</name>
    <message>
        <source>KV3 测试记录</source>
        <translation>KV3 测试记录</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation>yyyy-MM-dd</translation>
    </message>
    <message>
        <source>至</source>
        <translation>至</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>工位</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>查询</translation>
    </message>
    <message>
        <source>步骤与测量值</source>
        <translation>步骤与测量值</translation>
    </message>
    <message>
        <source>步骤 / 测量值</source>
        <translation>步骤 / 测量值</translation>
    </message>
    <message>
        <source>结果 / 值</source>
        <translation>结果 / 值</translation>
    </message>
    <message>
        <source>时长 (s) / 单位</source>
        <translation>时长 (s) / 单位</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>原因</translation>
    </message>
    <message>
        <source>单元历史</source>
        <translation>单元历史</translation>
    </message>
    <message>
        <source>每日直通率</source>
        <translation>每日直通率</translation>
    </message>
    <message>
        <source>各工位直通率</source>
        <translation>各工位直通率</translation>
    </message>
    <message>
        <source>失败步骤帕累托图</source>
        <translation>失败步骤帕累托图</translation>
    </message>
    <message>
        <source>打开数据库…</source>
        <translation>打开数据库…</translation>
    </message>
    <message>
        <source>导出 JUnit…</source>
        <translation>导出 JUnit…</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>导出 CSV…</translation>
    </message>
    <message>
        <source>导出 JSON 行…</source>
        <translation>导出 JSON 行…</translation>
    </message>
    <message>
        <source>模式</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>直通率和失败统计只计一种模式的运行：未选模式时只计生产运行</source>
        <translation>直通率和失败统计只计一种模式的运行：未选模式时只计生产运行</translation>
    </message>
    <message>
        <source>限值</source>
        <translation>限值</translation>
    </message>
    <message>
        <source>判定</source>
        <translation>判定</translation>
    </message>
    <message>
        <source>各测试配置直通率</source>
        <translation>各测试配置直通率</translation>
    </message>
    <message>
        <source>应答时间</source>
        <translation>应答时间</translation>
    </message>
    <message>
        <source>导出 Excel…</source>
        <translation>导出 Excel…</translation>
    </message>
    <message>
        <source>过程控制</source>
        <translation>过程控制</translation>
    </message>
    <message>
        <source>信号</source>
        <translation>信号</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>每天失败比例</source>
        <translation>每天失败比例</translation>
    </message>
    <message>
        <source>每小时失败比例</source>
        <translation>每小时失败比例</translation>
    </message>
    <message>
        <source>产线</source>
        <translation>产线</translation>
    </message>
</context>
<context>
    <name>SerialBar</name>
    <message>
        <source>演示模式</source>
        <translation>演示模式</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>未上传 %1</source>
        <translation>未上传 %1</translation>
    </message>
    <message>
        <source>%1 次运行等待上传到线体服务器</source>
        <translation>%1 次运行等待上传到线体服务器</translation>
    </message>
    <message>
        <source>其中 %1 次运行记录的工位名不是本工位的，线体服务器不接收，保留在本机：用 kv3-test sync --reassign 改为本工位后上传，或用 kv3-test sync --set-aside 留在本机</source>
        <translation>其中 %1 次运行记录的工位名不是本工位的，线体服务器不接收，保留在本机：用 kv3-test sync --reassign 改为本工位后上传，或用 kv3-test sync --set-aside 留在本机</translation>
    </message>
    <message>
        <source>终端 %1</source>
        <translation>终端 %1</translation>
    </message>
    <message>
        <source>配置 %1</source>
        <translation>配置 %1</translation>
    </message>
    <message>
        <source>测试配置不可用</source>
        <translation>测试配置不可用</translation>
    </message>
</context>
<context>
    <name>TKV3</name>
    <message>
        <source>%1 - 演示模式</source>
        <translation>%1 - 演示模式</translation>
    </message>
</context>
<context>
    <name>TfrmMessage</name>
    <message>
        <source>剩余 %1 秒</source>
        <translation>剩余 %1 秒</translation>
    </message>
</context>
<context>
    <name>VerdictBand</name>
    <message>
        <source>通过</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>失败：%1</source>
        <translation>失败：%1</translation>
    </message>
</context>
<context>
    <name>kv3::AutoLogFile</name>
    <message>
        <source>It is in use by %1 (process %2).</source>
        <translation>它正被 %1 使用（进程 %2）</translation>
    </message>
    <message>
        <source>Its lock file &quot;%1.lock&quot; cannot be made.</source>
        <translation>无法创建它的锁文件 &quot;%1.lock&quot;</translation>
    </message>
</context>
<context>
    <name>kv3::ChosenTerminal</name>
    <message>
        <source>The terminal chosen, &quot;%1&quot;, names %2 terminals: %3; choose one by its port or its node</source>
        <translation>所选终端“%1”对应 %2 个终端：%3；请按端口或设备节点选择其中一个</translation>
    </message>
    <message>
        <source>vendor ID</source>
        <translation>厂商 ID</translation>
    </message>
    <message>
        <source>product ID</source>
        <translation>产品 ID</translation>
    </message>
    <message>
        <source>product string</source>
        <translation>产品名称</translation>
    </message>
    <message>
        <source>(product string unreadable)</source>
        <translation>（产品名称无法读取）</translation>
    </message>
    <message>
        <source>%1 is not the terminal: %2 %3 differs from %4 &quot;%5&quot; in its %6</source>
        <translation>%1 不是终端：%2 %3 与 %4 “%5” 的%6不同</translation>
    </message>
    <message>
        <source>%1 is not a HID device: no hidraw device of this system has it as its node</source>
        <translation>%1 不是 HID 设备：本系统没有以它为节点的 hidraw 设备</translation>
    </message>
</context>
<context>
    <name>kv3::PictureFile</name>
    <message>
        <source>Bitmap image is truncated</source>
        <translation>位图文件不完整</translation>
    </message>
    <message>
        <source>Bitmap image is too large (%1 × %2 pixels)</source>
        <translation>位图太大（%1 × %2 像素）</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>无法打开文件 &quot;%1&quot;。%2</translation>
    </message>
</context>
<context>
    <name>kv3::PrintRawData</name>
    <message>
        <source>Printer queue &quot;%1&quot; not found</source>
        <translation>没有发现打印机队列 %1 !</translation>
    </message>
</context>
<context>
    <name>kv3::RunRecording</name>
    <message>
        <source>记录未保存: </source>
        <translation>记录未保存: </translation>
    </message>
    <message>
        <source>测试配置不可用: </source>
        <translation>测试配置不可用: </translation>
    </message>
</context>
<context>
    <name>kv3::UserFolder</name>
    <message>
        <source>Cannot create folder &quot;%1&quot;</source>
        <translation>无法创建文件夹 &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>kv3::Verdict</name>
    <message>
        <source>RFID卡号</source>
        <translation>RFID卡号</translation>
    </message>
    <message>
        <source>RFID应答时间</source>
        <translation>RFID应答时间</translation>
    </message>
    <message>
        <source>IButton钥匙</source>
        <translation>IButton钥匙</translation>
    </message>
    <message>
        <source>IButton应答时间</source>
        <translation>IButton应答时间</translation>
    </message>
    <message>
        <source>磁卡应答时间</source>
        <translation>磁卡应答时间</translation>
    </message>
    <message>
        <source>RFID</source>
        <translation>RFID</translation>
    </message>
    <message>
        <source>磁卡</source>
        <translation>磁卡</translation>
    </message>
    <message>
        <source>磁轨1</source>
        <translation>磁轨1</translation>
    </message>
    <message>
        <source>磁轨2</source>
        <translation>磁轨2</translation>
    </message>
    <message>
        <source>磁轨3</source>
        <translation>磁轨3</translation>
    </message>
    <message>
        <source>Ibutton</source>
        <translation>Ibutton</translation>
    </message>
    <message>
        <source>客显</source>
        <translation>客显</translation>
    </message>
    <message>
        <source>钱箱</source>
        <translation>钱箱</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
</context>
<context>
    <name>kv3::spc::RunRule</name>
    <message>
        <source>A point beyond the control limits</source>
        <translation>一点超出控制限</translation>
    </message>
    <message>
        <source>Nine in a row on one side of the centre</source>
        <translation>连续九点在中心线同一侧</translation>
    </message>
    <message>
        <source>Six in a row rising or falling</source>
        <translation>连续六点递增或递减</translation>
    </message>
    <message>
        <source>Two of three beyond two sigma on one side</source>
        <translation>三点中有两点在同一侧两倍标准差之外</translation>
    </message>
</context>
<context>
    <name>records</name>
    <message>
        <source>The %1 is longer than %2 characters</source>
        <translation>%1超过 %2 个字符</translation>
    </message>
    <message>
        <source>The %1 holds half of a character</source>
        <translation>%1含有不完整的字符</translation>
    </message>
    <message>
        <source>serial</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>The serial pattern &quot;%1&quot; is no regular expression: %2</source>
        <translation>序列号格式 &quot;%1&quot; 不是正则表达式：%2</translation>
    </message>
    <message>
        <source>The serial &quot;%1&quot; does not match the pattern &quot;%2&quot;</source>
        <translation>序列号 &quot;%1&quot; 不符合格式 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>operator&apos;s name</source>
        <translation>操作员姓名</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: Qt&apos;s SQLite driver is not installed</source>
        <translation>无法打开 &quot;%1&quot;：未安装 Qt 的 SQLite 驱动</translation>
    </message>
    <message>
        <source>There is no record database &quot;%1&quot;</source>
        <translation>没有记录数据库 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: it is a folder</source>
        <translation>无法打开 &quot;%1&quot;：它是一个文件夹</translation>
    </message>
    <message>
        <source>Cannot make the folder of &quot;%1&quot;</source>
        <translation>无法创建 &quot;%1&quot; 所在的文件夹</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot; with a write-ahead log (journal mode %2)</source>
        <translation>无法以预写日志方式打开 &quot;%1&quot;（日志模式 %2）</translation>
    </message>
    <message>
        <source>失败次数</source>
        <translation>失败次数</translation>
    </message>
    <message>
        <source>累计 (%)</source>
        <translation>累计 (%)</translation>
    </message>
    <message>
        <source>累计</source>
        <translation>累计</translation>
    </message>
    <message>
        <source>JSON lines (*.jsonl)</source>
        <translation>JSON 行 (*.jsonl)</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>数据库：%1</source>
        <translation>数据库：%1</translation>
    </message>
    <message>
        <source>最新的 %1 次运行</source>
        <translation>最新的 %1 次运行</translation>
    </message>
    <message>
        <source>%1 次运行</source>
        <translation>%1 次运行</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>无法写入 &quot;%1&quot;：%2</translation>
    </message>
    <message>
        <source>已导出到 %1</source>
        <translation>已导出到 %1</translation>
    </message>
    <message>
        <source>打开数据库</source>
        <translation>打开数据库</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>未完成</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>未就绪</source>
        <translation>未就绪</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>开始时间</source>
        <translation>开始时间</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>时长 (s)</source>
        <translation>时长 (s)</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>工位</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>原因</translation>
    </message>
    <message>
        <source>直通率 (%)</source>
        <translation>直通率 (%)</translation>
    </message>
    <message>
        <source>直通率</source>
        <translation>直通率</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>write the test record to</source>
        <translation>写入测试记录</translation>
    </message>
    <message>
        <source>another program holds the database locked</source>
        <translation>另一个程序锁住了数据库</translation>
    </message>
    <message>
        <source>the database is read-only</source>
        <translation>数据库是只读的</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>the file is not a record database or is damaged</source>
        <translation>该文件不是记录数据库或已损坏</translation>
    </message>
    <message>
        <source>the file cannot be opened</source>
        <translation>无法打开该文件</translation>
    </message>
    <message>
        <source>unknown fault</source>
        <translation>未知故障</translation>
    </message>
    <message>
        <source>Cannot %1 &quot;%2&quot;: %3</source>
        <translation>无法%1 &quot;%2&quot;：%3</translation>
    </message>
    <message>
        <source>open the record database</source>
        <translation>打开记录数据库</translation>
    </message>
    <message>
        <source>演示</source>
        <translation>演示</translation>
    </message>
    <message>
        <source>生产</source>
        <translation>生产</translation>
    </message>
    <message>
        <source>模式</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>The %1 is empty</source>
        <translation>%1为空</translation>
    </message>
    <message>
        <source>The %1 holds a control character (%2)</source>
        <translation>%1含有控制字符（%2）</translation>
    </message>
    <message>
        <source>The %1 holds an invisible formatting character (%2)</source>
        <translation>%1含有不可见的格式字符（%2）</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; begins or ends with a blank</source>
        <translation>%1“%2”的开头或结尾是空格</translation>
    </message>
    <message>
        <source>station&apos;s name</source>
        <translation>工位名称</translation>
    </message>
    <message>
        <source>A test record needs a run ID</source>
        <translation>测试记录需要运行 ID</translation>
    </message>
    <message>
        <source>There is no run %1 in the records</source>
        <translation>记录中没有运行 %1</translation>
    </message>
    <message>
        <source>There is no unfinished run %1 in the records</source>
        <translation>记录中没有未完成的运行 %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a database of another program, not a record database</source>
        <translation>“%1”是其他程序的数据库，不是测试记录数据库</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was made by a newer version of this software (database version %2, this one knows %3)</source>
        <translation>“%1”由本软件的较新版本创建（数据库版本 %2，本版本只识别到 %3）</translation>
    </message>
    <message>
        <source>步骤 / 超限的测量值</source>
        <translation>步骤 / 超限的测量值</translation>
    </message>
    <message>
        <source>%1
其他原因</source>
        <translation>%1
其他原因</translation>
    </message>
    <message>
        <source>测试配置</source>
        <translation>测试配置</translation>
    </message>
    <message>
        <source>应答时间 (ms)</source>
        <translation>应答时间 (ms)</translation>
    </message>
    <message>
        <source>%1 中位数</source>
        <translation>%1 中位数</translation>
    </message>
    <message>
        <source>%1 第 95 百分位</source>
        <translation>%1 第 95 百分位</translation>
    </message>
    <message>
        <source>无测试配置</source>
        <translation>无测试配置</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>不合格</translation>
    </message>
    <message>
        <source>未检查</source>
        <translation>未检查</translation>
    </message>
    <message>
        <source>the device refused the data</source>
        <translation>设备拒绝写入数据</translation>
    </message>
    <message>
        <source>Cannot write the export%1: %2</source>
        <translation>无法写入导出文件%1：%2</translation>
    </message>
    <message>
        <source>The %1 holds U+FFFD, which stands for bytes that are not UTF-8 text</source>
        <translation>%1含有 U+FFFD，它代表不是 UTF-8 文本的字节</translation>
    </message>
    <message>
        <source>Cannot %1 &quot;%2&quot;: its write-ahead log (%3) is beside it without its index (%4), which a read-only folder cannot hold; read it where it can be written</source>
        <translation>无法%1 &quot;%2&quot;：它旁边有预写日志（%3），却没有其索引（%4），而只读文件夹中无法创建索引；请在可写的位置读取它</translation>
    </message>
    <message>
        <source>read</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>no temporary folder: %1</source>
        <translation>没有临时文件夹：%1</translation>
    </message>
    <message>
        <source>the workbook cannot be made</source>
        <translation>无法创建工作簿</translation>
    </message>
    <message>
        <source>more than %1 rows for one sheet of the workbook: export fewer runs at a time</source>
        <translation>超过工作簿单个工作表的 %1 行：请每次导出较少的运行</translation>
    </message>
    <message>
        <source>Excel workbook (*.xlsx)</source>
        <translation>Excel 工作簿 (*.xlsx)</translation>
    </message>
    <message>
        <source>its folder cannot be written (a read-only mount or share)</source>
        <translation>其所在文件夹无法写入（只读挂载或共享）</translation>
    </message>
    <message>
        <source>运行（按时间顺序）</source>
        <translation>运行（按时间顺序）</translation>
    </message>
    <message>
        <source>每次运行</source>
        <translation>每次运行</translation>
    </message>
    <message>
        <source>中心线</source>
        <translation>中心线</translation>
    </message>
    <message>
        <source>控制限</source>
        <translation>控制限</translation>
    </message>
    <message>
        <source>测试配置限值</source>
        <translation>测试配置限值</translation>
    </message>
    <message>
        <source>信号</source>
        <translation>信号</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>Cpk %1（%2 次运行）</source>
        <translation>Cpk %1（%2 次运行）</translation>
    </message>
    <message>
        <source>Cpk：测试配置无限值</source>
        <translation>Cpk：测试配置无限值</translation>
    </message>
    <message>
        <source>Cpk：运行次数不足（%1 次，至少 %2 次）</source>
        <translation>Cpk：运行次数不足（%1 次，至少 %2 次）</translation>
    </message>
    <message>
        <source>%1（未关闭）</source>
        <translation>%1（未关闭）</translation>
    </message>
    <message>
        <source>基准：前 %1 次运行（尚未保存）</source>
        <translation>基准：前 %1 次运行（尚未保存）</translation>
    </message>
    <message>
        <source>基准：%1（%2 次运行）</source>
        <translation>基准：%1（%2 次运行）</translation>
    </message>
    <message>
        <source>%1 %2时</source>
        <translation>%1 %2时</translation>
    </message>
    <message>
        <source>失败比例</source>
        <translation>失败比例</translation>
    </message>
    <message>
        <source>控制限（随运行次数）</source>
        <translation>控制限（随运行次数）</translation>
    </message>
    <message>
        <source>p̄ %1（%2 天）</source>
        <translation>p̄ %1（%2 天）</translation>
    </message>
    <message>
        <source>p̄ %1（%2 小时）</source>
        <translation>p̄ %1（%2 小时）</translation>
    </message>
    <message>
        <source>%1，%2 超出控制上限（未关闭）</source>
        <translation>%1，%2 超出控制上限（未关闭）</translation>
    </message>
    <message>
        <source>%1 失败比例超出控制上限</source>
        <translation>%1 失败比例超出控制上限</translation>
    </message>
    <message>
        <source>另有 %1 次运行未列出</source>
        <translation>另有 %1 次运行未列出</translation>
    </message>
</context>
</TS>
