// The wire request for the core's `send_request` (its types in the contract), and what
// the editor shows beside it.
import type { HttpOptions, MultipartPart, OutBody, WireRequest } from "../core/contract";
import type { JarCookie } from "../stores/cookies";

export type { HttpOptions, MultipartPart, OutBody, WireRequest };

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
