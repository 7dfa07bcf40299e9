// The colour class of a status code, as the response's own pill has it.
export function statusClass(status: number): string {
  if (status < 200) return "status-info";
  if (status < 300) return "status-success";
  if (status < 400) return "status-redirect";
  if (status < 500) return "status-client";
  return "status-server";
}
