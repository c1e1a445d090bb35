// The board's feed: a WebSocket that brings the board's JSON at once and again at every change. When the
// board goes away (closed, restarted, the network down) it says so and tries again until it is back.
//
// The standings come the same way (followStandings), from /api/feed?standings.
//
// A page whose address names an MQTT broker (?mqtt=wss://broker:8081&prefix=jumpboard/v1/large-hill)
// follows the board through the broker instead: brokerfeed.js, loaded with the MQTT client only then.
'use strict';

const brokerParams = new URLSearchParams(location.search);
const pagesBase = document.currentScript.src;
let brokerFeed = null;

function followsBroker() {
  return brokerParams.has('mqtt');
}

function loadScript(name) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = new URL(name, pagesBase).href;
    script.onload = resolve;
    script.onerror = () => reject(new Error(name + ' did not load'));
    document.head.appendChild(script);
  });
}

function broker() {
  brokerFeed = brokerFeed || loadScript('mqtt.min.js').then(() => loadScript('brokerfeed.js'))
      .then(() => openBrokerFeed(brokerParams));
  return brokerFeed;
}

function followBoard(onBoard, onGone) {
  if (followsBroker()) {
    broker().then((feed) => feed.follow(onBoard, onGone), () => onGone());
    return;
  }
  openFeed('/api/feed', onBoard, onGone);
}

// The standings instead of the board: /api/feed?standings, or from a broker PREFIX/standings.
function followStandings(onStandings, onGone) {
  if (followsBroker()) {
    broker().then((feed) => feed.followStandings(onStandings, onGone), () => onGone());
    return;
  }
  openFeed('/api/feed?standings', onStandings, onGone);
}

function openFeed(path, onMessage, onGone) {
  let wait = 500;
  function open() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    const socket = new WebSocket(scheme + location.host + path);
    socket.onmessage = (message) => {
      wait = 500;
      onMessage(JSON.parse(message.data));
    };
    socket.onclose = () => {
      onGone();
      setTimeout(open, wait);
      wait = Math.min(wait * 2, 4000);
    };
  }
  open();
}

// The window's controls as /api/layout describes them (from the broker: PREFIX/layout), once there.
async function boardLayout() {
  if (followsBroker()) return (await broker()).layout;
  for (;;) {
    try {
      const answer = await fetch('/api/layout', {cache: 'no-store'});
      if (answer.ok) return await answer.json();
    } catch (e) {
      // the board is not there yet
    }
    await new Promise((resolve) => setTimeout(resolve, 1000));
  }
}

// The page's state for people and for tests: "waiting" until the board is there, then "live".
function showConnected(live) {
  document.body.dataset.state = live ? 'live' : 'waiting';
}
