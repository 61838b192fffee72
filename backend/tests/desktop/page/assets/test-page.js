// The shell's own test page: it shows its route and, when the big button is pressed, calls the
// commands named in the button's data (so that a test can drive a real click from outside).
const root = document.getElementById('root');
const route = document.createElement('h1');
route.id = 'route';
route.textContent = 'route ' + window.location.pathname;
const bridge = document.createElement('p');
bridge.id = 'bridge';
bridge.textContent = window.__NIMBRA__ ? 'bridge ready' : 'no bridge';
const button = document.createElement('button');
button.id = 'call';
button.textContent = 'Call';
const answers = document.createElement('pre');
answers.id = 'answers';
button.addEventListener('click', async () => {
  for (const call of JSON.parse(button.dataset.calls || '[]')) {
    try {
      answers.textContent += JSON.stringify(await window.__NIMBRA__.invoke(call.cmd, call.args)) + '\n';
    } catch (error) {
      answers.textContent += 'error ' + JSON.stringify(error) + '\n';
    }
  }
});
root.append(route, bridge, button, answers);
