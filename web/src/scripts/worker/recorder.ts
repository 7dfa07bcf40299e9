// The run's console: lines written by scripts and the sandbox's own notices.
import type { ConsoleLevel, ConsoleLine, Notice, NoticeCode, ScriptEvent } from "../types";
import { limits } from "../limits";
import { cut, valueText } from "./texts";

const maxLines = limits.lines;
const maxLineLength = limits.lineLength;

export class Recorder {
  readonly lines: ConsoleLine[] = [];
  private readonly noticed = new Set<string>();
  source = "";

  constructor(
    private readonly event: ScriptEvent,
    private readonly post: (line: ConsoleLine) => void,
  ) {}

  write(level: ConsoleLevel, values: unknown[], notice?: Notice): void {
    if (this.lines.length >= maxLines) return;
    const text = cut(values.map(valueText).join(" "), maxLineLength);
    const line: ConsoleLine = { level, text, source: this.source, event: this.event, ...(notice ? { notice } : {}) };
    this.lines.push(line);
    this.post(line);
  }

  // Each code and subject once per run.
  notice(code: NoticeCode, subject = ""): void {
    const key = `${code}\u0000${subject}`;
    if (this.noticed.has(key)) return;
    this.noticed.add(key);
    this.write("warn", [""], { code, subject });
  }

  // The line of a finished pm.sendRequest stays in the result only.
  sent(subject: string): void {
    if (this.lines.length >= maxLines) return;
    this.lines.push({ level: "info", text: "", source: this.source, event: this.event, notice: { code: "sent", subject } });
  }

  console(): Record<string, (...values: unknown[]) => void> {
    const at = (level: ConsoleLevel) => (...values: unknown[]) => this.write(level, values);
    return { log: at("log"), debug: at("log"), info: at("info"), warn: at("warn"), error: at("error") };
  }
}
