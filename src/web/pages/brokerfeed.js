// The board through an MQTT broker, for a page served anywhere: PREFIX/board (the board's JSON),
// PREFIX/status (whether the board is online), PREFIX/layout (the window's controls) and PREFIX/standings,
// each kept by the broker for whoever subscribes, so the page starts from the current board. Loaded by
// feed.js with the MQTT client (mqtt.min.js, npm's `mqtt`) when the page's address names a broker:
//
//   ?mqtt=wss://broker.example.org:8081&prefix=jumpboard/v1/large-hill[&user=...&password=...]
//
// While it cannot show the board it says plainly which is gone, the broker or the board, in #gone and in
// the body's data-gone ("broker", "board"; "waiting" while the broker has no board yet).
'use strict';

function openBrokerFeed(params) {
  const prefix = params.get('prefix') || '';
  const topics = {
    board: prefix + '/board', status: prefix + '/status', layout: prefix + '/layout',
    standings: prefix + '/standings',
  };
  const texts = {
    broker: ['ブローカーに接続できません…', 'Cannot reach the broker…'],
    board: ['得点板はオフラインです…', 'The board is offline…'],
    waiting: ['得点板を待っています…', 'Waiting for the board…'],
  };
  let connected = false;
  let online = null;  // what PREFIX/status last said; null before it has said anything
  const latest = {board: null, standings: null};
  const followers = [];  // {what: 'board' or 'standings', show, gone}
  let haveLayout;
  const layout = new Promise((resolve) => { haveLayout = resolve; });

  function say(why) {
    document.body.dataset.gone = why;
    const gone = document.getElementById('gone');
    if (!gone) return;
    const [ja, en] = texts[why];
    const lines = gone.querySelectorAll('p');
    if (lines.length >= 2) {
      lines[0].textContent = ja;
      lines[1].textContent = en;
    } else {
      gone.textContent = `${ja} · ${en}`;
    }
  }

  function update() {
    // Before a page follows anything (it waits for the layout), it says all the same what is gone.
    const all = followers.length ? followers : [{what: 'board', show() {}, gone() {}}];
    for (const f of all) {
      const value = latest[f.what];
      if (connected && online !== false && value) {
        document.body.dataset.gone = '';
        f.show(value);
      } else {
        say(!connected ? 'broker' : online === false ? 'board' : 'waiting');
        f.gone();
      }
    }
  }

  const options = {clean: true, connectTimeout: 5000, reconnectPeriod: 2000, keepalive: 30, protocolVersion: 4};
  if (params.get('user')) {
    options.username = params.get('user');
    options.password = params.get('password') || '';
  }
  say('waiting');
  const client = mqtt.connect(params.get('mqtt'), options);
  client.on('connect', () => {
    connected = true;
    client.subscribe(Object.values(topics), {qos: 1});
    update();
  });
  client.on('error', () => {});  // a refused connection or login: 'close' follows, and says so
  client.on('close', () => {
    connected = false;
    update();
  });
  client.on('message', (topic, payload) => {
    let json;
    try {
      json = JSON.parse(new TextDecoder().decode(payload));
    } catch (e) {
      return;  // not the board's
    }
    if (topic === topics.layout) {
      haveLayout(json);
    } else if (topic === topics.status) {
      online = json.online === true;
      update();
    } else if (topic === topics.board || topic === topics.standings) {
      latest[topic === topics.board ? 'board' : 'standings'] = json;
      update();
    }
  });

  return {
    layout,
    follow(show, gone) {
      followers.push({what: 'board', show, gone});
      update();
    },
    followStandings(show, gone) {
      followers.push({what: 'standings', show, gone});
      update();
    },
  };
}
