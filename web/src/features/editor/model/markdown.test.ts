import { describe, expect, it } from "vitest";
import { canOpenLink, renderMarkdown } from "./markdown";

describe("descriptions", () => {
  it.each([
    ["**bold**", "<p><strong>bold</strong></p>"],
    ["<b>raw</b>", "<p>&lt;b&gt;raw&lt;/b&gt;</p>"],
    ["see https://example.com", '<p>see <a href="https://example.com">https://example.com</a></p>'],
    ["one\ntwo", "<p>one<br>\ntwo</p>"],
    ["![logo](https://example.com/a.png)", '<p><a class="md-image-link" href="https://example.com/a.png">logo</a></p>'],
    ["![](https://example.com/a.png)", '<p><a class="md-image-link" href="https://example.com/a.png">https://example.com/a.png</a></p>'],
    ["![dot](data:image/png;base64,AAAA)", '<p><img src="data:image/png;base64,AAAA" alt="dot"></p>'],
    ["[x](javascript:alert(1))", "<p>[x](javascript:alert(1))</p>"],
  ])("renders %j", (text, html) => {
    expect(renderMarkdown(text).trim()).toBe(html);
  });

  it.each([
    ["https://a.test", true],
    ["http://a.test", true],
    ["mailto:a@b.test", true],
    ["file:///etc/passwd", false],
    ["ftp://a.test", false],
    ["javascript:alert(1)", false],
  ])("opens %s: %s", (href, allowed) => {
    expect(canOpenLink(href)).toBe(allowed);
  });
});
