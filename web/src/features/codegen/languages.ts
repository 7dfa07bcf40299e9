// The languages of Copy as code, in the order the dialog lists them.
import type { CodeRequest } from "./codeRequest";
import { csharp } from "./generators/csharp";
import { curl } from "./generators/curl";
import { go } from "./generators/go";
import { httpie } from "./generators/httpie";
import { javaHttpClient, okhttp } from "./generators/java";
import { axiosCode, fetchCode } from "./generators/javascript";
import { php } from "./generators/php";
import { python } from "./generators/python";

export interface CodeLanguage {
  id: string;
  label: string;
  highlight: "shell" | "javascript" | "python" | "go" | "java" | "csharp" | "text";
  generate: (request: CodeRequest) => string;
}

export const codeLanguages: CodeLanguage[] = [
  { id: "curl", label: "cURL", highlight: "shell", generate: curl },
  { id: "fetch", label: "JavaScript · fetch", highlight: "javascript", generate: fetchCode },
  { id: "axios", label: "Node.js · axios", highlight: "javascript", generate: axiosCode },
  { id: "python", label: "Python · requests", highlight: "python", generate: python },
  { id: "go", label: "Go · net/http", highlight: "go", generate: go },
  { id: "httpie", label: "HTTPie", highlight: "shell", generate: httpie },
  { id: "java", label: "Java · HttpClient", highlight: "java", generate: javaHttpClient },
  { id: "okhttp", label: "Java · OkHttp", highlight: "java", generate: okhttp },
  { id: "csharp", label: "C# · HttpClient", highlight: "csharp", generate: csharp },
  { id: "php", label: "PHP · Guzzle", highlight: "text", generate: php },
];

// An unknown id means the first language.
export const languageById = (id: string): CodeLanguage => codeLanguages.find((language) => language.id === id) ?? codeLanguages[0];
