// The scripts of the sample collection's requests.

export const postJsonTests = `pm.test("Status is 200", () => {
  pm.response.to.have.status(200);
});

pm.test("The body comes back", () => {
  const echoed = pm.response.json().json;
  pm.expect(echoed.user).to.eql(pm.variables.get("user"));
});
`;

export const consolePreRequest = `console.log("Sending", pm.request.method, pm.request.url.toString());
`;

export const consoleTests = `pm.test("Status is 200", () => {
  pm.response.to.have.status(200);
});

console.info("uuid from the server:", pm.response.json().uuid);
console.warn("A warning: shown in yellow");
console.error("An error line, on purpose: the Errors filter of the console counts it");
console.log({ status: pm.response.code, time: pm.response.responseTime });
`;

export const sendRequestPreRequest = `pm.sendRequest(pm.variables.replaceIn("{{baseUrl}}/uuid"), (error, response) => {
  if (error) {
    console.error(error);
    return;
  }
  const id = response.json().uuid;
  pm.variables.set("requestId", id);
  console.log("Got an id from a request of its own:", id);
});
`;

export const sendRequestTests = `pm.test("The server got the id", () => {
  const headers = pm.response.json().headers;
  pm.expect(headers["X-Sample-Id"]).to.eql(pm.variables.get("requestId"));
});
`;

// The chart draws with Chart.js when its script loads, and with plain canvas bars without it (offline).
export const chartTests = `const posts = pm.response.json();

pm.test("Every post has a user", () => {
  pm.expect(posts.every((post) => typeof post.userId === "number")).to.be.true;
});

const counts = {};
for (const post of posts) counts[post.userId] = (counts[post.userId] || 0) + 1;
const ids = Object.keys(counts);

const template = \`
<h3>Posts per user</h3>
<canvas id="chart" height="280"></canvas>
<script src="https://cdn.jsdelivr.net/npm/chart.js@4.4.1/dist/chart.umd.min.js"></script>
<script>
  pm.getData((error, data) => {
    const canvas = document.getElementById("chart");
    if (typeof Chart !== "undefined") {
      new Chart(canvas, { type: "bar", data: { labels: data.users, datasets: [{ label: "Posts", data: data.counts }] } });
      return;
    }
    canvas.width = canvas.clientWidth || 600;
    const context = canvas.getContext("2d");
    const most = Math.max(...data.counts, 1);
    const width = canvas.width / data.counts.length;
    data.counts.forEach((count, index) => {
      const height = (count / most) * (canvas.height - 20);
      context.fillStyle = "#5b7bd5";
      context.fillRect(index * width + 4, canvas.height - height, width - 8, height);
    });
  });
</script>\`;

pm.visualizer.set(template, { users: ids.map((id) => "User " + id), counts: ids.map((id) => counts[id]) });
`;

export const tableTests = `const template = \`
<style>
  table { border-collapse: collapse; font: 13px system-ui, sans-serif; width: 100%; }
  th, td { border-bottom: 1px solid #ddd; padding: 6px 8px; text-align: left; }
  th { background: #f3f3f6; }
</style>
<table>
  <tr><th>Name</th><th>Email</th><th>City</th></tr>
  {{#each users}}
  <tr><td>{{name}}</td><td>{{email}}</td><td>{{address.city}}</td></tr>
  {{/each}}
</table>\`;

pm.visualizer.set(template, { users: pm.response.json() });
`;
