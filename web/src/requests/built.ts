// The wire request for the core's `send_request`, and what the editor shows beside it.
import type { JarCookie } from "../stores/cookies";

export type OutBody =
  | { kind: "none" }
  | { kind: "text"; text: string }
  | { kind: "multipart"; parts: MultipartPart[] }
  | { kind: "file"; path: string };

export interface MultipartPart {
  name: string;
  value?: string;
  filePath?: string;
  contentType?: string;
}

export interface HttpOptions {
  followRedirects: boolean;
  maxRedirects: number;
  verifyTls: boolean;
  timeoutMs: number;
  httpVersion: string;
  cookies: boolean;
}

export interface WireRequest {
  method: string;
  url: string;
  headers: { key: string; value: string }[];
  body: OutBody;
  options: HttpOptions;
}

export interface AutoHeader {
  key: string;
  value: string;
  note: string;
  implicit?: boolean;
}

export interface BuiltRequest {
  request: WireRequest;
  autoHeaders: AutoHeader[];
  unresolved: string[];
  warnings: string[];
}

export interface BuildOptions {
  followRedirects: boolean;
  verifyTls: boolean;
  timeoutMs: number;
  httpVersion: string;
  cookies: boolean;
  userAgent: string;
  jar: JarCookie[];
}

export const calculatedWhenSent = "<calculated when sent>";
