import { describe, expect, it } from "vitest";
import { defaultRequest } from "../../../requests/document";
import { toHttp, toWebSocket } from "./protocol";

const request = (url: string, method = "POST") => ({ ...defaultRequest(), url, method });

describe("the protocol switch", () => {
  it.each([
    ["https://echo.test/socket", "wss://echo.test/socket"],
    ["  HTTP://echo.test", "  ws://echo.test"],
    ["{{base}}/socket", "{{base}}/socket"],
    ["ftp://x.test", "ftp://x.test"],
  ])("turns %j into %j and back", (url, socket) => {
    const switched = toWebSocket(request(url));
    expect(switched).toMatchObject({ protocol: "websocket", method: "WS", url: socket });
    const back = toHttp(switched);
    expect(back.protocol).toBeUndefined();
    expect(back.method).toBe("GET");
    expect(back.url).toBe(url.replace(/^(\s*)HTTP/, "$1http"));
  });
});
