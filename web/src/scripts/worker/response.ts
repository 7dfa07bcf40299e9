// pm.response over the answer handed to test scripts.
import type { ScriptResponse } from "../types";
import { PropertyList } from "./propertyList";

export class ScriptResponseObject {
  readonly code: number;
  readonly status: string;
  readonly headers: PropertyList;
  readonly responseTime: number;
  readonly responseSize: number;
  readonly headersSize: number;
  private readonly body: string;

  constructor(response: ScriptResponse) {
    this.code = response.code;
    this.status = response.status;
    this.headers = new PropertyList("header", response.headers.map(([key, value]) => ({ key, value })));
    this.responseTime = response.responseTime;
    this.responseSize = response.responseSize;
    this.headersSize = response.headersSize;
    this.body = response.body;
  }

  text(): string {
    return this.body;
  }

  json(): unknown {
    return JSON.parse(this.body.replace(/^\uFEFF/, ""));
  }

  reason(): string {
    return this.status;
  }

  size(): { body: number; header: number; total: number } {
    return { body: this.responseSize, header: this.headersSize, total: this.responseSize + this.headersSize };
  }

  toJSON(): Record<string, unknown> {
    return { code: this.code, status: this.status, header: this.headers.toJSON(), responseTime: this.responseTime };
  }
}
