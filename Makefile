# The two set-up commands: `make run` and `make test`. Both install what they use and is
# missing from Debian's archive first.
JOBS ?= $(shell nproc)
GAME ?= games/demo
VERA := /usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf

.PHONY: run test deps deps-test build build-test assets bench fuzz fuzz-campaign docs clean web web-run web-test

deps:
	@bash cmake/install-deps.sh

deps-test:
	@bash cmake/install-deps.sh --test

assets: deps
	@for g in games/*/; do \
	  mkdir -p $$g/configs/fonts; \
	  [ -f $$g/configs/fonts/Vera.ttf ] || cp $(VERA) $$g/configs/fonts/Vera.ttf; \
	done

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build -j $(JOBS) --target advengine

run: build assets
	./build/advengine $(GAME)

build-test: deps-test assets
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DADV_SANITIZE=ON -DADV_TESTS=ON >/dev/null
	cmake --build build-test -j $(JOBS)

test: build-test
	bash cmake/check-layers.sh
	bash cmake/check-format.sh
	cd build-test && ctest --output-on-failure -j $(JOBS)
	$(MAKE) web-test

# The browser build: build-web/<game>/ holds the page, the engine and the game's files.
WEB_OUT = build-web/$(notdir $(patsubst %/,%,$(GAME)))
PORT ?= 8025
web: assets
	@bash cmake/install-deps.sh --web
	JOBS=$(JOBS) bash web/package.sh $(GAME)

web-run: web
	@echo "serving $(GAME) at http://127.0.0.1:$(PORT)/"
	python3 -m http.server $(PORT) --bind 127.0.0.1 --directory $(WEB_OUT)

# The demo and the tutorial in headless chromium (playwright-core drives the system's browser).
web-test: assets
	@bash cmake/install-deps.sh --web
	JOBS=$(JOBS) bash web/package.sh games/demo
	JOBS=$(JOBS) bash web/package.sh games/tutorial
	cd tests/web && npm ci --no-audit --no-fund --silent
	node tests/web/browser_test.mjs

bench:
	@bash cmake/install-deps.sh --bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DADV_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $$b; done

fuzz:
	@bash cmake/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADV_FUZZ=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS)

# Every fuzz target for MINUTES minutes from its committed corpus, then one table of
# executions, coverage and findings; TARGETS="frames xcf" runs only those.
MINUTES ?= 20
fuzz-campaign: fuzz
	@bash fuzz/campaign.sh $(MINUTES) $(TARGETS)

docs: build-test
	ADV_UPDATE_DOCS=1 ./build-test/tests/test_app --gtest_filter='ScriptReference.*'

clean:
	rm -rf build build-test build-bench build-fuzz build-web
