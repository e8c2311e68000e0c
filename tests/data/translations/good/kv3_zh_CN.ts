<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Page</name>
    <message>
        <source>开始</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Start the run</source>
        <comment>a button's tip</comment>
        <translation>开始运行</translation>
    </message>
</context>
</TS>
